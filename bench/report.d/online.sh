# The online race scene's physics step with 16 riders (one own bike, 15 copies) against bare Box2D
# stepping a clone of the same world beside it (its time per step is the counter box2d_us).
# Sourced by bench/report, which provides run, field and ratio.
run online_bench --benchmark_repetitions=3
step="BM_OnlineStep16Bikes/iterations:10000/manual_time"
frame="BM_OnlineFrame16Bikes/iterations:10000/manual_time"
echo "online_step_16_bikes_vs_box2d $(ratio "$(field online_bench "$step" real_time)" "$(field online_bench "$step" box2d_us)") ratio"
echo "online_frame_16_bikes_vs_box2d $(ratio "$(field online_bench "$frame" real_time)" "$(field online_bench "$frame" box2d_us)") ratio"
