# The simulated front-panel displays: the OLED's memory and the Digole display's command parser, their
# scenario keys, and their place on the I2C bus.
ondrel_test(sim_display_tests SOURCES sim/displays_test.cpp LIBS ondrel_sim)
