# The headless speed of a won career race: `tarn play --mode career` from a fresh boot to
# the saved result, run as a child process (see bench/README.md).
if(TARGET tarn)
  tarn_benchmark(tarn_bench_career career_bench.cpp)
  target_compile_definitions(tarn_bench_career PRIVATE TARN_BINARY="$<TARGET_FILE:tarn>")
  add_dependencies(tarn_bench_career tarn)
endif()
