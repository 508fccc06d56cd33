# The front-panel displays of the receiver: their start-up layouts and the values the handlers show, on
# simulated displays (and a recording byte writer for a display that stops answering), in virtual time.
ondrel_test(frontend_display_tests SOURCES frontend/front_panel_displays_test.cpp LIBS ondrel_frontend ondrel_sim)
