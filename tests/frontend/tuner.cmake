# Tuner and LNA handling: the conversions of the tuner controls, and the handlers against simulated
# front-end modules with their Qt controls (offscreen).
ondrel_test(frontend_tuner_tests
  SOURCES
    frontend/tuner_conversions_test.cpp
    frontend/tuner_handling_test.cpp
  LIBS ondrel_frontend ondrel_sim)
