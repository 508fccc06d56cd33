# Tuning inputs, DVB mode and carrier search: their arithmetic, and the handlers against simulated
# front-end modules with their Qt controls (offscreen).
ondrel_test(frontend_tuning_tests
  SOURCES
    frontend/frequency_plan_test.cpp
    frontend/search_plan_test.cpp
    frontend/carrier_search_test.cpp
    frontend/tuning_inputs_test.cpp
  LIBS ondrel_frontend ondrel_sim)
