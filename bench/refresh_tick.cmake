# One refresh tick's USB transfers and board time against its 100 ms period, and the whole receiver's start
# to first picture on the simulated board against gst-launch-1.0 on the same clip.
ondrel_window_bench(bench_refresh_tick refresh_tick.cpp)
target_compile_definitions(bench_refresh_tick PRIVATE ONDREL_DEFAULT_CLIP="${PROJECT_SOURCE_DIR}/sim/data/default_clip.ts")
