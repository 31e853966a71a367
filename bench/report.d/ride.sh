# Riding scene figures: the game's physics step, and its whole frame, against bare Box2D on the same
# bodies; and a headless ride's pace.
# Repetitions of the three are interleaved, so a busy spell on a shared machine falls on all of them.
run ride_bench --benchmark_filter='BM_RideStep|BM_RideFrame|BM_RideBareBox2D' --benchmark_repetitions=5 \
  --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true
bare="$(field ride_bench BM_RideBareBox2D/iterations:5000/manual_time real_time)"
echo "ride_step_vs_box2d $(ratio "$(field ride_bench BM_RideStep/iterations:5000/manual_time real_time)" "$bare") ratio"
echo "ride_frame_vs_box2d $(ratio "$(field ride_bench BM_RideFrame/iterations:5000/manual_time real_time)" "$bare") ratio"

run ride_bench --benchmark_filter=BM_RideRealtime --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
echo "ride_realtime_factor $(python3 -c "print(round($(field ride_bench BM_RideRealtime/iterations:3 realtime_factor)))") x"
