# The constellation's sampling run and one second of the main thread (sampling and refresh tick) on the
# simulated board, against the sampling period. The program lives beside the board's configuration.
set(ondrel_bench_constellation_dir ${CMAKE_CURRENT_BINARY_DIR}/simboard)
configure_file(${PROJECT_SOURCE_DIR}/sim/ondrelConfig.ini ${ondrel_bench_constellation_dir}/ondrelConfig.ini COPYONLY)
add_executable(bench_constellation constellation.cpp)
target_include_directories(bench_constellation PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(bench_constellation PRIVATE ondrel_app benchmark::benchmark)
set_target_properties(bench_constellation PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${ondrel_bench_constellation_dir})
target_compile_definitions(bench_constellation PRIVATE ONDREL_BENCH_REGISTRY="${CMAKE_BINARY_DIR}/gst-registry-bench.bin")
add_dependencies(bench_constellation gstusrc)
