# One analysis pass over a full capture buffer beside ffprobe -show_programs on the same bytes.
add_executable(bench_analysis analysis.cpp)
target_link_libraries(bench_analysis PRIVATE ondrel_stream benchmark::benchmark)
target_compile_definitions(bench_analysis PRIVATE ONDREL_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data")
