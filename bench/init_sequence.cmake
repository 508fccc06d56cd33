# USB round trips and board time of the full STV0910 initial register sequence through the simulated board.
add_executable(bench_init_sequence init_sequence.cpp)
target_link_libraries(bench_init_sequence PRIVATE ondrel_sim benchmark::benchmark)
