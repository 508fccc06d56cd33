# The program's clock: the system clock's waits.
ondrel_test(hardware_clock_test
  SOURCES
    hardware/clock_test.cpp
  LIBS ondrel_hardware)
