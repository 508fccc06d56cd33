# USB round trips and board time of one demodulator register read and write through the simulated board.
add_executable(bench_i2c_round_trips i2c_round_trips.cpp)
target_link_libraries(bench_i2c_round_trips PRIVATE ondrel_sim benchmark::benchmark)
