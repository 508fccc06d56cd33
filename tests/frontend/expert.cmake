# Expert register panels, carrier loop panel and live displays: their arithmetic as tables, and the
# handlers with their Qt controls (offscreen) on the simulated board in virtual time.
ondrel_test(frontend_expert_rules_tests SOURCES frontend/expert_rules_test.cpp LIBS ondrel_frontend)
ondrel_test(frontend_expert_panels_tests SOURCES frontend/expert_panels_test.cpp LIBS ondrel_frontend ondrel_sim)
