# One frame of game cars with and without their lamps, exhaust, particles and light
# bar, counting heap allocations per frame (see bench/README.md).
tarn_benchmark(tarn_bench_car_effects car_effects_bench.cpp)
target_link_libraries(tarn_bench_car_effects PRIVATE tarn_game)
tarn_count_allocations(tarn_bench_car_effects)
