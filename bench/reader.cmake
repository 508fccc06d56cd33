# The stream reader's cost per block, output by output, beside the reader without outputs and a plain
# read + copy loop over the same simulated stream channel.
pkg_check_modules(READER_BENCH_GST REQUIRED IMPORTED_TARGET gstreamer-1.0)
add_executable(bench_reader reader.cpp ${PROJECT_SOURCE_DIR}/tests/stream/reader/usrc_feed.cpp)
target_include_directories(bench_reader PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(bench_reader PRIVATE ondrel_stream ondrel_sim benchmark::benchmark PkgConfig::READER_BENCH_GST)
target_compile_definitions(bench_reader PRIVATE
  ONDREL_GST_PLUGIN_DIR="${ONDREL_GST_PLUGIN_DIR}"
  ONDREL_BENCH_REGISTRY="${CMAKE_BINARY_DIR}/gst-registry-bench.bin")
add_dependencies(bench_reader gstusrc)
