# The lane traffic's pass and spawn attempts with ten player entries and a pool of 40
# cars from the pool builder (see bench/README.md).
tarn_benchmark(tarn_bench_traffic traffic_bench.cpp)
target_link_libraries(tarn_bench_traffic PRIVATE tarn_game)
tarn_count_allocations(tarn_bench_traffic)

# What a driving traffic car costs a frame, 1 to 40 cars beside the same scene without them.
tarn_benchmark(tarn_bench_traffic_driving traffic_driving_bench.cpp)
target_link_libraries(tarn_bench_traffic_driving PRIVATE tarn_game)
tarn_count_allocations(tarn_bench_traffic_driving)
