# The simulated demodulator, driven through the I2C master.
ondrel_test(sim_demodulator_tests SOURCES sim/demodulator_test.cpp LIBS ondrel_sim)
