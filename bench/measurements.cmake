# USB round trips and board time of one refresh tick's measurements through the simulated board.
add_executable(bench_measurements measurements.cpp)
target_link_libraries(bench_measurements PRIVATE ondrel_sim benchmark::benchmark)
