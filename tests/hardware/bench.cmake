# The test bench's four devices and two I2C channels against a simulated board with two bridge chips.
ondrel_test(hardware_bench_tests SOURCES hardware/bench_i2c_test.cpp LIBS ondrel_sim)
