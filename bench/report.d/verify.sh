# The back-end's check of records: 60-second runs ridden again per second by its check pool in 4 worker
# processes (target at least 200), the same pool on 4 threads of one process for comparison, and one
# thread's bare re-run as the baseline.
# Sourced by bench/report, which provides run, field and ratio.
run verify_bench --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
pool=BM_VerifyPool/iterations:4/manual_time
threads=BM_VerifyPoolThreads/iterations:4/manual_time
one=BM_VerifyOneThread/iterations:16/manual_time
bare=BM_VerifyBare/iterations:8/manual_time
pool_rate="$(field verify_bench "$pool" runs_per_s)"
bare_rate="$(field verify_bench "$bare" runs_per_s)"
echo "backend_verify_runs_per_s $(python3 -c "print(round($pool_rate))") runs/s (4 processes, $(python3 -c "print(f'{$(field verify_bench "$pool" run_seconds):.0f}')") s runs)"
echo "backend_verify_threads_runs_per_s $(python3 -c "print(round($(field verify_bench "$threads" runs_per_s)))") runs/s (4 threads of one process)"
echo "backend_verify_one_thread_runs_per_s $(python3 -c "print(round($(field verify_bench "$one" runs_per_s)))") runs/s (1 thread, its game kept)"
echo "backend_verify_bare_runs_per_s $(python3 -c "print(round($bare_rate))") runs/s (1 thread)"
echo "backend_verify_pool_vs_bare $(ratio "$pool_rate" "$bare_rate") ratio"
