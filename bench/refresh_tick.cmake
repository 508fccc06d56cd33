# One refresh tick's USB transfers and board time against its 100 ms period, and the whole receiver's start
# to first picture on the simulated board against gst-launch-1.0 on the same clip. The program lives in a
# folder of its own beside the board's configuration, as the demo's receiver does.
set(ondrel_bench_sim_board_dir ${CMAKE_CURRENT_BINARY_DIR}/simboard)
configure_file(${PROJECT_SOURCE_DIR}/sim/ondrelConfig.ini ${ondrel_bench_sim_board_dir}/ondrelConfig.ini COPYONLY)
add_executable(bench_refresh_tick refresh_tick.cpp)
target_include_directories(bench_refresh_tick PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(bench_refresh_tick PRIVATE ondrel_app benchmark::benchmark)
set_target_properties(bench_refresh_tick PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${ondrel_bench_sim_board_dir})
target_compile_definitions(bench_refresh_tick PRIVATE
  ONDREL_DEFAULT_CLIP="${PROJECT_SOURCE_DIR}/sim/data/default_clip.ts"
  ONDREL_BENCH_REGISTRY="${CMAKE_BINARY_DIR}/gst-registry-bench.bin")
add_dependencies(bench_refresh_tick gstusrc)
