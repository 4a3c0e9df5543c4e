# One frame of the player's car with the vehicle canvas and the car's 3D dashboard,
# standing and driving, counting heap allocations per frame (see bench/README.md).
tarn_benchmark(tarn_bench_canvas canvas_bench.cpp)
target_link_libraries(tarn_bench_canvas PRIVATE tarn_game)
tarn_count_allocations(tarn_bench_canvas)
