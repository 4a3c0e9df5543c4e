# The headless speed of the police modes: `tarn play --mode chase` and `--mode patrol`
# from a fresh boot to the shown result, run as child processes (see bench/README.md).
if(TARGET tarn)
  tarn_benchmark(tarn_bench_chase chase_bench.cpp)
  target_compile_definitions(tarn_bench_chase PRIVATE TARN_BINARY="$<TARGET_FILE:tarn>")
  add_dependencies(tarn_bench_chase tarn)
endif()
