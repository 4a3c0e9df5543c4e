# One frame of the bound road HUD with steady values, and the car-input gate asked ten
# times in a frame, counting heap allocations per frame (see bench/README.md).
tarn_benchmark(tarn_bench_race_screens race_screens_bench.cpp)
target_link_libraries(tarn_bench_race_screens PRIVATE tarn_game)
tarn_count_allocations(tarn_bench_race_screens)
