# One frame of police interceptors hunting a car against as many full game cars on the
# same road, side by side, counting heap allocations per frame (see bench/README.md).
tarn_benchmark(tarn_bench_police police_bench.cpp)
target_link_libraries(tarn_bench_police PRIVATE tarn_game)
tarn_count_allocations(tarn_bench_police)
