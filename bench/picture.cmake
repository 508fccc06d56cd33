# USB round trips and board time of the test bench's Digole picture through the simulated board.
add_executable(bench_picture picture.cpp)
target_link_libraries(bench_picture PRIVATE ondrel_tools ondrel_sim benchmark::benchmark)
