# Writing and reading a 50 KB cloud save (codec and snapshot bytes) beside zlib alone
# on the same texts (see bench/README.md).
tarn_benchmark(tarn_bench_cloud_snapshot cloud_snapshot_bench.cpp)
target_link_libraries(tarn_bench_cloud_snapshot PRIVATE tarn_game ZLIB::ZLIB)
