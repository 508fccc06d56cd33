# The stream reader thread's processor time in real time at 8 and 1 MB/s, UDP on and off, on the
# simulated board and on the libftdi back-end over the emulated FT2232H, each beside the way it was.
# Built with the test suites, which provide the emulation (tests/ft2232h).
if(COMMAND ondrel_on_emulated_ft2232h)
  add_executable(bench_reader_cpu reader_cpu.cpp)
  target_link_libraries(bench_reader_cpu PRIVATE ondrel_stream ondrel_sim benchmark::benchmark)
  ondrel_on_emulated_ft2232h(bench_reader_cpu)
endif()
