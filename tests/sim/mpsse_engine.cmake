# The simulated command engine, I2C bus, GPIO lines and their scenario keys.
ondrel_test(sim_mpsse_engine_tests
  SOURCES
    sim/i2c_bus_test.cpp
    sim/mpsse_engine_test.cpp
    sim/scenario_channel_a_test.cpp
  LIBS ondrel_sim)
target_compile_definitions(sim_mpsse_engine_tests PRIVATE ONDREL_SCENARIO_DIR="${PROJECT_SOURCE_DIR}/sim/scenarios")
