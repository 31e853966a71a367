# Helpers for the scripts after this one (sourced first, by name): running a benchmark pinned to a
# few cores, for the figures of a small machine. Sourced by bench/report, which provides run, field
# and ratio.

# The last n cores of those this process may use, as a taskset list.
last_cores() {
  python3 -c "import os, sys; c = sorted(os.sched_getaffinity(0)); print(','.join(map(str, c[-int(sys.argv[1]):])))" "$1"
}

# Like run, pinned to the cores in $1; the results go to $3 (a name for field) instead of the binary's.
run_pinned() {
  local cores="$1" name="$2" as="$3"; shift 3
  taskset -c "$cores" "$dir/bench/$name" --benchmark_format=json --benchmark_out="$out/$as.json" \
    --benchmark_out_format=json "$@" >/dev/null 2>"$out/$as.log" || { cat "$out/$as.log" >&2; return 1; }
}
