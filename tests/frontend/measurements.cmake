# Measurements and decoder set-up: their rules as tables, and the handlers with their Qt controls
# (offscreen) against simulated carriers and bare simulated chips.
ondrel_test(frontend_measurement_rules_tests
  SOURCES frontend/measurement_rules_test.cpp
  LIBS ondrel_frontend)
ondrel_test(frontend_measurements_tests
  SOURCES
    frontend/measurements_test.cpp
    frontend/decoder_setup_test.cpp
  LIBS ondrel_frontend ondrel_sim)
