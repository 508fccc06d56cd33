# USB round trips and board time of the front-panel display writes through the simulated board.
add_executable(bench_displays displays.cpp)
target_link_libraries(bench_displays PRIVATE ondrel_sim ondrel_frontend benchmark::benchmark)
