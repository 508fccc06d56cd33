# The refresh tick's decisions.
ondrel_test(frontend_refresh_tests SOURCES frontend/refresh_rules_test.cpp LIBS ondrel_frontend)
# The refresh tick and its lock tracking on the simulated board (offscreen, virtual time).
ondrel_test(frontend_refresh_tick_tests SOURCES frontend/refresh_tick_test.cpp LIBS ondrel_frontend ondrel_sim)
# The stream rate's window and the bytes lamp over it, against the simulated board's carrier rates.
ondrel_test(frontend_stream_rate_tests SOURCES frontend/stream_rate_test.cpp LIBS ondrel_frontend ondrel_sim)
