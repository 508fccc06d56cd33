# One refresh tick's USB transfers and board time against its 100 ms period, and the whole receiver's start
# to first picture on the simulated board against the same clip's first picture in a plain GStreamer
# pipeline and gst-launch-1.0.
ondrel_window_bench(bench_refresh_tick refresh_tick.cpp)
pkg_check_modules(REFRESH_TICK_BENCH_GST REQUIRED IMPORTED_TARGET gstreamer-1.0)
target_link_libraries(bench_refresh_tick PRIVATE PkgConfig::REFRESH_TICK_BENCH_GST)
target_compile_definitions(bench_refresh_tick PRIVATE ONDREL_DEFAULT_CLIP="${PROJECT_SOURCE_DIR}/sim/data/default_clip.ts")
