# One frame of game cars (the whole car object in a driving scene with its camera rig
# and vehicle canvas, and the physics-only car) against Bullet's raycast vehicle on
# the same road, counting heap allocations per frame (see bench/README.md).
tarn_benchmark(tarn_bench_full_car full_car_bench.cpp)
target_link_libraries(tarn_bench_full_car PRIVATE tarn_game)
tarn_count_allocations(tarn_bench_full_car)
