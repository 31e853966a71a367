# Drawing and start-up: the software renderer's busy frame and the game's start to its first frame.
# Sourced by bench/report, which provides run, field and ratio.
run render_bench
frame_ms="$(field render_bench "BM_frame_software_1280x720/min_time:2.000" frame_software_1280x720_ms)"
echo "frame_software_1280x720_ms $(ratio "$frame_ms" 1) ms"

run startup_bench --benchmark_filter=BM_startup_to_first_frame
startup_ms="$(field startup_bench "BM_startup_to_first_frame/iterations:20/manual_time" startup_to_first_frame_ms)"
echo "startup_to_first_frame_ms $(ratio "$startup_ms" 1) ms"
