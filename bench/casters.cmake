# The cast sensors' physics updater with 64 box casters: the updater's pass alone and a
# whole physics step, counting heap allocations per step (see bench/README.md).
tarn_benchmark(tarn_bench_casters casters_bench.cpp)
target_link_libraries(tarn_bench_casters PRIVATE tarn_game)
tarn_count_allocations(tarn_bench_casters)
