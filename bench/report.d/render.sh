# Drawing and start-up: the software renderer's busy frame and the game's start to its first frame.
# Sourced by bench/report, which provides run, field and ratio.
run render_bench --benchmark_filter=BM_frame_software
frame_ms="$(field render_bench "BM_frame_software_1280x720/min_time:2.000" frame_software_1280x720_ms)"
echo "frame_software_1280x720_ms $(ratio "$frame_ms" 1) ms"
run_pinned "$(last_cores 1)" render_bench render_1core --benchmark_filter=BM_frame_software
one_core_ms="$(field render_1core "BM_frame_software_1280x720/min_time:2.000" frame_software_1280x720_ms)"
echo "frame_software_1280x720_1core_ms $(ratio "$one_core_ms" 1) ms"
# The same frame on the same core with the inner loops held to one pixel at a time and to SSE2.
echo "frame_software_1core_vs_one_pixel $(ratio "$one_core_ms" "$(field render_1core "BM_frame_software_path/0/min_time:1.000" frame_ms)")"
echo "frame_software_1core_vs_sse2 $(ratio "$one_core_ms" "$(field render_1core "BM_frame_software_path/1/min_time:1.000" frame_ms)")"

# A window with no accelerated renderer on four cores: the game's own CPU renderer presenting one
# texture, and SDL's software renderer as the baseline. The window is a real X11 one on an Xvfb
# server of our own, on a display it picks free and on the same four cores, stopped after the run.
window_cores="$(last_cores 4)"
command -v Xvfb >/dev/null || { echo "missing Xvfb (scripts/setup installs it)" >&2; exit 1; }
taskset -c "$window_cores" timeout 300 Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp \
  3>"$out/xvfb.display" >"$out/xvfb.log" 2>&1 &
xvfb_pid=$!
display=""
for _ in $(seq 50); do
  display="$(cat "$out/xvfb.display" 2>/dev/null || true)"
  [ -n "$display" ] && break
  sleep 0.1
done
[ -n "$display" ] || { cat "$out/xvfb.log" >&2; kill "$xvfb_pid" 2>/dev/null; exit 1; }
window_ok=1
DISPLAY=":$display" SDL_VIDEODRIVER=x11 run_pinned "$window_cores" render_bench render_window \
  --benchmark_filter=BM_window || window_ok=0
kill "$xvfb_pid" 2>/dev/null || true
wait "$xvfb_pid" 2>/dev/null || true
[ "$window_ok" = 1 ] || exit 1
# The figure counts only from a window on X11, never from a fallback to another driver.
[ "$(field render_window "BM_window_software/min_time:2.000" label)" = x11 ] ||
  { echo "the window benchmark did not run on X11" >&2; exit 1; }
echo "window_software_fps $(python3 -c "print(round($(field render_window "BM_window_software/min_time:2.000" window_software_fps)))") fps"
echo "window_sdl_software_fps $(python3 -c "print(round($(field render_window "BM_window_sdl_software/min_time:2.000" window_sdl_software_fps)))") fps"

run startup_bench --benchmark_filter=BM_startup_to_first_frame
startup_ms="$(field startup_bench "BM_startup_to_first_frame/iterations:20/manual_time" startup_to_first_frame_ms)"
echo "startup_to_first_frame_ms $(ratio "$startup_ms" 1) ms"
for n in 2 1; do
  run_pinned "$(last_cores $n)" startup_bench "startup_${n}core" --benchmark_filter=BM_startup_to_first_frame
  echo "startup_to_first_frame_${n}core_ms $(ratio "$(field "startup_${n}core" "BM_startup_to_first_frame/iterations:20/manual_time" startup_to_first_frame_ms)" 1) ms"
done
