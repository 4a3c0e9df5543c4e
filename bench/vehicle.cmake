# One frame of full game cars (every vehicle component on the engine's wheel
# colliders) against Bullet's raycast vehicle on the same road (see bench/README.md).
tarn_benchmark(tarn_bench_full_car full_car_bench.cpp)
target_link_libraries(tarn_bench_full_car PRIVATE tarn_game)
