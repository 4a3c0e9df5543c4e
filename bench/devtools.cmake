# A frame with the developer overlays on, counting heap allocations per frame, and the
# time of one photo-studio snapshot with its PNG (see bench/README.md).
tarn_benchmark(tarn_bench_devtools devtools_bench.cpp)
target_link_libraries(tarn_bench_devtools PRIVATE tarn_game)
tarn_count_allocations(tarn_bench_devtools)
