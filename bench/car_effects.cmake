# One frame of game cars with and without their lamps, exhaust, particles and light
# bar, counting heap allocations per frame (see bench/README.md).
tarn_benchmark(tarn_bench_car_effects car_effects_bench.cpp)
target_link_libraries(tarn_bench_car_effects PRIVATE tarn_game)
# The replaced operator new/delete pair malloc and free; optimised builds of GCC 12
# mistake that for a mismatch.
target_compile_options(tarn_bench_car_effects PRIVATE -Wno-mismatched-new-delete)
