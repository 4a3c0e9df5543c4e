# One frame of play as the achievements and the statistics see it: driven metres, a near
# miss and a money gain through both services, counting heap allocations per frame (see
# bench/README.md).
tarn_benchmark(tarn_bench_achievements achievements_bench.cpp)
target_link_libraries(tarn_bench_achievements PRIVATE tarn_game tarn_platform_testing)
tarn_count_allocations(tarn_bench_achievements)
