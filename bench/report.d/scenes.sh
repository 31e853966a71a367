# Riding-scene load, a whole track ridden headless, and the garage: its frame and its start-up.
# Sourced by bench/report, which provides run, field and ratio.
run scenes_bench --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
echo "ride_scene_load_ms $(ratio "$(field scenes_bench BM_RideSceneLoad/iterations:20 real_time)" 1) ms"
echo "track_realtime_factor $(python3 -c "print(round($(field scenes_bench BM_TrackRealtime/iterations:3 realtime_factor)))") x"
echo "garage_frame_ms $(ratio "$(field scenes_bench BM_GarageFrame/min_time:1.000 real_time)" 1) ms"
# The game opens in the garage, so its start to the first drawn frame is the game's.
echo "garage_startup_ms $(ratio "$startup_ms" 1) ms"
