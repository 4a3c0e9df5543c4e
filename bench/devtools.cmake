# A frame with the developer overlays on, counting heap allocations per frame, and the
# time of one photo-studio snapshot with its PNG (see bench/README.md). Only a build with
# the developer tools has them (the release preset leaves them out).
if(TARN_DEVTOOLS)
  tarn_benchmark(tarn_bench_devtools devtools_bench.cpp)
  target_link_libraries(tarn_bench_devtools PRIVATE tarn_game)
  tarn_count_allocations(tarn_bench_devtools)
endif()
