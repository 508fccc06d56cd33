# The MPSSE I2C master and GPIO against the simulated engine, in virtual time.
ondrel_test(hardware_mpsse_tests
  SOURCES
    hardware/i2c_batch_test.cpp
    hardware/mpsse_engine_test.cpp
    hardware/mpsse_golden_test.cpp
    hardware/mpsse_gpio_test.cpp
    hardware/mpsse_retry_test.cpp
  LIBS ondrel_sim)
