# The lane validator on the longest circle road, its lanes on one thread and on a thread
# each (see bench/README.md).
tarn_benchmark(tarn_bench_lane_validator lane_validator_bench.cpp)
target_link_libraries(tarn_bench_lane_validator PRIVATE tarn_game)
