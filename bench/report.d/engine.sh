# Engine core, physics and profile store figures.
run physics_bench --benchmark_filter='BM_EngineStep|BM_Box2DStep' --benchmark_repetitions=3
echo "engine_step_vs_box2d $(ratio "$(field physics_bench BM_EngineStep/iterations:20000 real_time)" "$(field physics_bench BM_Box2DStep/iterations:20000 real_time)") ratio"

run engine_bench --benchmark_repetitions=5
echo "idle_frame_1000_components_us $(field engine_bench BM_IdleFrame1000Components real_time) us"

run profile_bench --benchmark_filter=BM_ProfileFrames --benchmark_repetitions=3
echo "profile_frames_per_s $(python3 -c "print(round($(field profile_bench BM_ProfileFrames items_per_second)))") frames/s"
