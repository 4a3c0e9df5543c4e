# One fixed step of driving cars: the engine's wheel colliders against Bullet's own
# raycast vehicle on the same chassis and ground, side by side, counting heap
# allocations per frame (see bench/README.md).
tarn_benchmark(tarn_bench_physics_step physics_step_bench.cpp)
tarn_count_allocations(tarn_bench_physics_step)
