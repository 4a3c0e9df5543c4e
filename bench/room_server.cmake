# The room server against costly frames and under an ordinary full load (see bench/README.md).
tarn_benchmark(tarn_bench_room_server room_server_bench.cpp)
target_link_libraries(tarn_bench_room_server PRIVATE tarn_game)  # the game's car record and traffic state
