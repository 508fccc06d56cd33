# The constellation and the carrier-offset trace: their rules and pictures, and the areas on the simulated
# board (offscreen, virtual time).
ondrel_test(frontend_constellation_tests
  SOURCES frontend/constellation_rules_test.cpp frontend/constellation_test.cpp
  LIBS ondrel_frontend ondrel_sim)

# ConstellIQ read by another thread while the main thread samples; tests/frontend/run-tsan.sh runs this one
# under the thread sanitizer.
ondrel_test(frontend_constellation_thread_test
  SOURCES frontend/constellation_thread_test.cpp
  LIBS ondrel_frontend ondrel_sim)
