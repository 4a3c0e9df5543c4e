# Whole `tarn play` processes timed side by side for every mode and map, with their
# allocations counted by the shared counter preloaded (bench/tarn_play_speed; see
# bench/README.md).
add_library(tarn_bench_allocation_preload SHARED support/AllocationCounter.cpp)
target_compile_definitions(tarn_bench_allocation_preload PRIVATE TARN_ALLOCATION_PRELOAD)
target_compile_options(tarn_bench_allocation_preload PRIVATE ${TARN_WARNINGS})
target_include_directories(tarn_bench_allocation_preload PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/support)
# Loaded into a process of its own, it shares nothing of the engine, its header included.
set_target_properties(tarn_bench_allocation_preload PROPERTIES DISABLE_PRECOMPILE_HEADERS ON)
