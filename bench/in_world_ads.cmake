# One frame of the in-world ad client over 60 placements, counting heap allocations per
# frame (see bench/README.md).
tarn_benchmark(tarn_bench_in_world_ads in_world_ads_bench.cpp)
target_link_libraries(tarn_bench_in_world_ads PRIVATE tarn_platform)
tarn_count_allocations(tarn_bench_in_world_ads)
