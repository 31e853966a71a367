# Drawing and start-up: the software renderer's busy frame and the game's start to its first frame.
# Sourced by bench/report, which provides run, field and ratio.
run render_bench --benchmark_filter=BM_frame_software
frame_ms="$(field render_bench "BM_frame_software_1280x720/min_time:2.000" frame_software_1280x720_ms)"
echo "frame_software_1280x720_ms $(ratio "$frame_ms" 1) ms"
run_pinned "$(last_cores 1)" render_bench render_1core --benchmark_filter=BM_frame_software
one_core_ms="$(field render_1core "BM_frame_software_1280x720/min_time:2.000" frame_software_1280x720_ms)"
echo "frame_software_1280x720_1core_ms $(ratio "$one_core_ms" 1) ms"
# The same frame on the same core with the inner loops held to one pixel at a time, to SSE2 and to AVX2.
echo "frame_software_1core_vs_one_pixel $(ratio "$one_core_ms" "$(field render_1core "BM_frame_software_path/0/min_time:1.000" frame_ms)")"
echo "frame_software_1core_vs_sse2 $(ratio "$one_core_ms" "$(field render_1core "BM_frame_software_path/1/min_time:1.000" frame_ms)")"
echo "frame_software_1core_vs_avx2 $(ratio "$one_core_ms" "$(field render_1core "BM_frame_software_path/2/min_time:1.000" frame_ms)")"

# A window with no accelerated renderer on four cores: the game's own CPU renderer presenting one
# texture, and SDL's software renderer as the baseline. The window is a real X11 one on an Xvfb
# server of our own, on a display it picks free and on the same four cores, stopped after the run.
window_cores="$(last_cores 4)"
command -v Xvfb >/dev/null || { echo "missing Xvfb (scripts/setup installs it)" >&2; exit 1; }
taskset -c "$window_cores" timeout 420 Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp \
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

# The game's own window on the same server and cores: the riding scene at 1280x720 for 600 frames,
# paced at 60 fps as a player gets it, with the window's own choice of path and, the baseline, forced
# onto SDL's OpenGL renderer (llvmpipe here). The game logs its fps and working time a frame. A short
# first start fills the picture cache both runs then read.
game_window() {  # $1: MOPO_RENDERER ("" lets the window choose), $2: the run's name, $3: frames
  DISPLAY=":$display" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy XDG_CACHE_HOME="$out/game-cache" \
    XDG_DATA_HOME="$out/game-data-$2" MOPO_RENDERER="$1" taskset -c "$window_cores" timeout 120 "$dir/app/mopo" \
    --profile "$out/game-$2.db" --size 1280x720 --scene ride --frames "$3" --log "$out/game-$2.log" \
    >"$out/game-$2.out" 2>&1 || { cat "$out/game-$2.out" >&2; return 1; }
}
# "window: 600 frames in 10.13 s, 59.2 fps; working time 9.76 ms a frame (102 fps)" -> one number.
window_figure() {  # $1: the run's name, $2: fps or work
  python3 - "$out/game-$1.log" "$2" <<'PY'
import re, sys
line = [l for l in open(sys.argv[1]) if "window: " in l][-1]
m = re.search(r"([0-9.]+) fps; working time ([0-9.]+) ms", line)
print(round(float(m.group(1))) if sys.argv[2] == "fps" else m.group(2))
PY
}
if [ "$window_ok" = 1 ]; then
  game_window "" warm 30 && game_window "" own 600 && game_window gpu gl 600 || window_ok=0
fi
kill "$xvfb_pid" 2>/dev/null || true
wait "$xvfb_pid" 2>/dev/null || true
[ "$window_ok" = 1 ] || exit 1
# The figure counts only from a window on X11, never from a fallback to another driver.
[ "$(field render_window "BM_window_software/min_time:2.000" label)" = x11 ] ||
  { echo "the window benchmark did not run on X11" >&2; exit 1; }
echo "window_software_fps $(python3 -c "print(round($(field render_window "BM_window_software/min_time:2.000" window_software_fps)))") fps"
echo "window_sdl_software_fps $(python3 -c "print(round($(field render_window "BM_window_sdl_software/min_time:2.000" window_sdl_software_fps)))") fps"
grep -q "drawing path: cpu" "$out/game-own.log" || { echo "the game's window did not draw on the CPU" >&2; exit 1; }
echo "game_window_ride_fps $(window_figure own fps) fps"
echo "game_window_ride_work_ms $(window_figure own work) ms"
echo "game_window_ride_gl_fps $(window_figure gl fps) fps"
echo "game_window_ride_gl_work_ms $(window_figure gl work) ms"

run startup_bench --benchmark_filter=BM_startup_to_first_frame
startup_ms="$(field startup_bench "BM_startup_to_first_frame/iterations:20/manual_time" startup_to_first_frame_ms)"
echo "startup_to_first_frame_ms $(ratio "$startup_ms" 1) ms"
for n in 2 1; do
  run_pinned "$(last_cores $n)" startup_bench "startup_${n}core" --benchmark_filter=BM_startup_to_first_frame
  echo "startup_to_first_frame_${n}core_ms $(ratio "$(field "startup_${n}core" "BM_startup_to_first_frame/iterations:20/manual_time" startup_to_first_frame_ms)" 1) ms"
done
