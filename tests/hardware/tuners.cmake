# The tuner and LNA drivers: tuning arithmetic tables, and the drivers against the simulated chips
# behind a stand-in demodulator's repeater, in virtual time.
ondrel_test(hardware_tuner_tests
  SOURCES
    hardware/tuner_arithmetic_test.cpp
    hardware/tuner_calibration_test.cpp
    hardware/tuner_probe_test.cpp
    hardware/tuner_stb6100_test.cpp
    hardware/tuner_stv6110_test.cpp
    hardware/tuner_stv6111_test.cpp
    hardware/tuner_stv6120_test.cpp
    hardware/tuner_stvvglna_test.cpp
  LIBS ondrel_sim)
