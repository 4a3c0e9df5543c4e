# The multiplayer value codec: a car's state record and a full room's traffic (the
# traffic state through the game's own writer and reader).
tarn_benchmark(tarn_bench_net_codec net_codec_bench.cpp)
target_link_libraries(tarn_bench_net_codec PRIVATE tarn_game)
