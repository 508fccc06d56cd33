# The refresh tick's decisions.
ondrel_test(frontend_refresh_tests SOURCES frontend/refresh_rules_test.cpp LIBS ondrel_frontend)
