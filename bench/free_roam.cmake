# One 1/60 s frame of the free-roam highway scene with the player's car on the road,
# beside the bare car object, and the headless speed of `tarn play --mode free` run as
# a child process (see bench/README.md).
if(TARGET tarn)
  tarn_benchmark(tarn_bench_free_roam free_roam_bench.cpp)
  target_link_libraries(tarn_bench_free_roam PRIVATE tarn_game)
  target_compile_definitions(tarn_bench_free_roam PRIVATE TARN_BINARY="$<TARGET_FILE:tarn>")
  # The timed runs start the runner as it is built now.
  add_dependencies(tarn_bench_free_roam tarn)
  tarn_count_allocations(tarn_bench_free_roam)
endif()
