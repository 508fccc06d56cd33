# The libftdi back-end on the emulated FT2232H beside the simulated back-end: USB transfers and board time
# per register read, register write and queue-status call; the stream's lag behind live at 1 and 40 MB/s.
# Built with the test suites, which provide the emulation (tests/ft2232h).
if(COMMAND ondrel_on_emulated_ft2232h)
  add_executable(bench_ftdi_emulated ftdi_emulated.cpp)
  target_link_libraries(bench_ftdi_emulated PRIVATE ondrel_sim benchmark::benchmark)
  ondrel_on_emulated_ft2232h(bench_ftdi_emulated)
endif()
