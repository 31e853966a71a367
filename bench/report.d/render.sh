# Drawing and start-up: the software renderer's busy frame and the game's start to its first frame.
# Sourced by bench/report, which provides run, field and ratio.
run render_bench --benchmark_filter=BM_frame_software
frame_ms="$(field render_bench "BM_frame_software_1280x720/min_time:2.000" frame_software_1280x720_ms)"
echo "frame_software_1280x720_ms $(ratio "$frame_ms" 1) ms"
run_pinned "$(last_cores 1)" render_bench render_1core --benchmark_filter=BM_frame_software
echo "frame_software_1280x720_1core_ms $(ratio "$(field render_1core "BM_frame_software_1280x720/min_time:2.000" frame_software_1280x720_ms)" 1) ms"

# A window with no accelerated renderer on four cores: the game's own CPU renderer presenting one
# texture, and SDL's software renderer as the baseline.
run_pinned "$(last_cores 4)" render_bench render_window --benchmark_filter=BM_window
echo "window_software_fps $(python3 -c "print(round($(field render_window "BM_window_software/min_time:2.000" window_software_fps)))") fps"
echo "window_sdl_software_fps $(python3 -c "print(round($(field render_window "BM_window_sdl_software/min_time:2.000" window_sdl_software_fps)))") fps"

run startup_bench --benchmark_filter=BM_startup_to_first_frame
startup_ms="$(field startup_bench "BM_startup_to_first_frame/iterations:20/manual_time" startup_to_first_frame_ms)"
echo "startup_to_first_frame_ms $(ratio "$startup_ms" 1) ms"
for n in 2 1; do
  run_pinned "$(last_cores $n)" startup_bench "startup_${n}core" --benchmark_filter=BM_startup_to_first_frame
  echo "startup_to_first_frame_${n}core_ms $(ratio "$(field "startup_${n}core" "BM_startup_to_first_frame/iterations:20/manual_time" startup_to_first_frame_ms)" 1) ms"
done
