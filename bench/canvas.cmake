# One frame of the player's car with the vehicle canvas and the car's 3D dashboard,
# standing and driving, counting heap allocations per frame (see bench/README.md).
tarn_benchmark(tarn_bench_canvas canvas_bench.cpp)
target_link_libraries(tarn_bench_canvas PRIVATE tarn_game)
# The replaced operator new/delete pair malloc and free; optimised builds of GCC 12
# mistake that for a mismatch.
target_compile_options(tarn_bench_canvas PRIVATE -Wno-mismatched-new-delete)
