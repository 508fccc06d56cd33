# The signal measurements: their tables, their conversions and their routines against simulated demodulators.
ondrel_test(hardware_signal_tests
  SOURCES
    hardware/signal_measurements_test.cpp
  LIBS ondrel_sim)
