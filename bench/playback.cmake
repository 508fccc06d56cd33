# The playback graph beside an equal-work, equally paced GStreamer graph on the same test streams (CPU
# per second of stream, frames decoded), and the time from SendData to the first picture.
pkg_check_modules(PLAYBACK_BENCH_GST REQUIRED IMPORTED_TARGET gstreamer-1.0)
add_executable(bench_playback playback.cpp ${PROJECT_SOURCE_DIR}/tests/stream/playback/ts_feed.cpp)
target_include_directories(bench_playback PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(bench_playback PRIVATE ondrel_stream benchmark::benchmark PkgConfig::PLAYBACK_BENCH_GST)
target_compile_definitions(bench_playback PRIVATE
  ONDREL_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data"
  ONDREL_GST_PLUGIN_DIR="${ONDREL_GST_PLUGIN_DIR}"
  ONDREL_BENCH_REGISTRY="${CMAKE_BINARY_DIR}/gst-registry-bench.bin")
add_dependencies(bench_playback gstusrc)
