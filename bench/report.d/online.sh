# The online race scene's physics step with 16 riders (one own bike, 15 copies) against bare Box2D
# stepping a clone of the same world. Sourced by bench/report, which provides run, field and ratio.
run online_bench --benchmark_repetitions=3
echo "online_step_16_bikes_vs_box2d $(ratio "$(field online_bench BM_OnlineStep16Bikes/iterations:10000/manual_time real_time)" "$(field online_bench BM_OnlineStep16BikesBox2D/iterations:10000 real_time)") ratio"
echo "online_frame_16_bikes_vs_box2d $(ratio "$(field online_bench BM_OnlineFrame16Bikes/iterations:10000/manual_time real_time)" "$(field online_bench BM_OnlineStep16BikesBox2D/iterations:10000 real_time)") ratio"
