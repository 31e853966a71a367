# Riding scene figures: the game's physics step, and its whole frame, against bare Box2D on the same
# bodies fed the same commands; a headless ride's pace; and a whole ride drawn every frame.
# Sourced by bench/report, which provides run, field and ratio.

# The lowest and highest of the per-repetition ratios of two benchmarks, repetition i against i.
ratio_range() {
  python3 - "$out/$1.json" "$2" "$3" <<'PY'
import json, sys
data = json.load(open(sys.argv[1]))
def reps(name):
    rows = [b for b in data["benchmarks"] if b.get("run_name") == name and b.get("run_type") == "iteration"]
    return {b.get("repetition_index", 0): b["real_time"] for b in rows}
a, b = reps(sys.argv[2]), reps(sys.argv[3])
r = sorted(a[i] / b[i] for i in a if i in b)
print(f"{r[0]:.3f}-{r[-1]:.3f}" if r else "none")
PY
}

# Repetitions of the three are interleaved, so a busy spell on a shared machine falls on all of them.
run ride_bench --benchmark_filter='BM_RideStep|BM_RideFrame|BM_RideBareBox2D' --benchmark_repetitions=5 \
  --benchmark_enable_random_interleaving=true
step=BM_RideStep/iterations:5000/manual_time
frame=BM_RideFrame/iterations:5000/manual_time
bare_name=BM_RideBareBox2D/iterations:5000/manual_time
bare="$(field ride_bench "$bare_name" real_time)"
echo "ride_step_vs_box2d $(ratio "$(field ride_bench "$step" real_time)" "$bare") ratio (repetitions $(ratio_range ride_bench "$step" "$bare_name"))"
echo "ride_frame_vs_box2d $(ratio "$(field ride_bench "$frame" real_time)" "$bare") ratio (repetitions $(ratio_range ride_bench "$frame" "$bare_name"))"
echo "ride_bike_metres_game_vs_box2d $(ratio "$(field ride_bench "$step" bike_metres_per_run)" 1) $(ratio "$(field ride_bench "$bare_name" bike_metres_per_run)" 1) m"

run ride_bench --benchmark_filter=BM_RideRealtime --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
echo "ride_realtime_factor $(python3 -c "print(round($(field ride_bench BM_RideRealtime/iterations:3 realtime_factor)))") x"

# Track 3 ridden whole, drawn at 1280x720, pinned to two cores; each alone, as its memory figure is
# the whole process's. The headless ride is the baseline.
run_pinned "$(last_cores 2)" ride_bench ride_drawn --benchmark_filter=BM_RideDrawn
drawn=BM_RideDrawn/iterations:1/manual_time
echo "ride_peak_rss_mb $(ratio "$(field ride_drawn "$drawn" ride_peak_rss_mb)" 1) MB"
echo "ride_frame_p99_ms $(ratio "$(field ride_drawn "$drawn" ride_frame_p99_ms)" 1) ms"
echo "ride_frame_max_ms $(ratio "$(field ride_drawn "$drawn" ride_frame_max_ms)" 1) ms"
echo "ride_texture_peak_mb $(ratio "$(field ride_drawn "$drawn" texture_mb_peak)" 1) MB"
echo "ride_rasterised_while_riding $(ratio "$(field ride_drawn "$drawn" rasterised_while_riding)" 1) pictures"
echo "ride_texture_ahead_peak_mb $(ratio "$(field ride_drawn "$drawn" texture_mb_ahead_peak)" 1) MB"
run_pinned "$(last_cores 2)" ride_bench ride_headless --benchmark_filter=BM_RideHeadless
headless=BM_RideHeadless/iterations:1/manual_time
echo "ride_headless_peak_rss_mb $(ratio "$(field ride_headless "$headless" ride_headless_peak_rss_mb)" 1) MB"
echo "ride_headless_frame_p99_ms $(ratio "$(field ride_headless "$headless" ride_headless_frame_p99_ms)" 1) ms"
echo "ride_headless_frame_max_ms $(ratio "$(field ride_headless "$headless" ride_headless_frame_max_ms)" 1) ms"
