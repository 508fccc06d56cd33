# The playback graph beside gst-launch-1.0 "filesrc ! tsdemux ! decodebin ! fakesink" on the same test
# streams (CPU per second of stream), and the time from SendData to the first picture.
add_executable(bench_playback playback.cpp ${PROJECT_SOURCE_DIR}/tests/stream/playback/ts_feed.cpp)
target_include_directories(bench_playback PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(bench_playback PRIVATE ondrel_stream benchmark::benchmark)
target_compile_definitions(bench_playback PRIVATE
  ONDREL_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data"
  ONDREL_GST_PLUGIN_DIR="${ONDREL_GST_PLUGIN_DIR}"
  ONDREL_BENCH_REGISTRY="${CMAKE_BINARY_DIR}/gst-registry-bench.bin")
add_dependencies(bench_playback gstusrc)
