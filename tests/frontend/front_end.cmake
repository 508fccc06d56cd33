# Front-end detection and initialisation over simulated front-end modules.
ondrel_test(frontend_init_tests
  SOURCES
    frontend/detection_test.cpp
    frontend/initialisation_test.cpp
  LIBS ondrel_frontend ondrel_sim)
