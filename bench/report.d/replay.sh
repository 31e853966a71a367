# Recorded runs: the file's size per minute of riding at a window's 60 frames a second, against the same
# run written down frame by frame; and a headless re-run's pace. Sourced by bench/report, which
# provides run, field and ratio.
run replay_bench
file=BM_ReplayFile
coded="$(field replay_bench "$file" bytes_per_minute)"
raw="$(field replay_bench "$file" raw_bytes_per_minute)"
echo "replay_bytes_per_minute $(python3 -c "print(round($coded))") bytes (frame by frame $(python3 -c "print(round($raw))"), ratio $(ratio "$coded" "$raw"))"
echo "replay_rerun_realtime_factor $(python3 -c "print(round($(field replay_bench BM_ReplayRerun/iterations:3 realtime_factor)))") x"
echo "replay_rerun_kept_game_realtime_factor $(python3 -c "print(round($(field replay_bench BM_ReplayRerunKeptGame/iterations:5 realtime_factor)))") x"
