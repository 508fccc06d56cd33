# The constellation's sampling run and one second of the main thread (sampling and refresh tick) on the
# simulated board, against the sampling period.
ondrel_window_bench(bench_constellation constellation.cpp)
