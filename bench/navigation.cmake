# The controller navigation's frames on the idle main menu and under a held direction,
# counting heap allocations per frame (see bench/README.md).
tarn_benchmark(tarn_bench_navigation navigation_bench.cpp)
target_link_libraries(tarn_bench_navigation PRIVATE tarn_game)
tarn_count_allocations(tarn_bench_navigation)
