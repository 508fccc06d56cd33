# The demodulator register layer: its arithmetic as tables, its routines against simulated demodulators.
ondrel_test(hardware_demod_tests
  SOURCES
    hardware/demod_clock_plan_test.cpp
    hardware/demod_conversions_test.cpp
    hardware/demod_routines_test.cpp
    hardware/demod_runs_test.cpp
  LIBS ondrel_sim)
