# The game back-end under wrk (50 keep-alive connections): top-10 boards, durable statistic writes,
# logins and own ranks on a board of 1,000,000 players, and the top-10 against the same server's
# constant reply. SQLite first; the same names with "_postgres" for PostgreSQL when it is installed.
# Sourced by bench/report, which provides run, field and ratio.
run backend_bench
for engine in sqlite postgres; do
  suffix=""
  [ "$engine" = postgres ] && suffix="_postgres"
  at() { field backend_bench "$1/$engine/iterations:1" "$2" 2>/dev/null; }
  whole() { python3 -c "print(round($1))"; }
  top10="$(at BM_Top10 per_s)" || { echo "backend_*$suffix skipped (no $engine)"; continue; }
  echo "backend_top10_per_s$suffix $(whole "$top10") req/s"
  echo "backend_top10_p99_ms$suffix $(python3 -c "print(f'{$(at BM_Top10 p99_ms):.2f}')") ms"
  echo "backend_stat_writes_per_s$suffix $(whole "$(at BM_StatWrites per_s)") req/s"
  echo "backend_logins_per_s$suffix $(whole "$(at BM_Logins per_s)") req/s"
  echo "backend_top10_vs_static$suffix $(ratio "$top10" "$(at BM_Static per_s)") ratio"
  echo "backend_rank_per_s$suffix $(whole "$(at BM_Rank per_s)") req/s"
  cores="$(for b in BM_Static BM_Top10 BM_StatWrites BM_Logins BM_Rank; do at $b server_cores; done | sort -g | tail -1)"
  echo "backend_server_cores_max$suffix $(python3 -c "print(f'{$cores:.1f}')") cores"
done
