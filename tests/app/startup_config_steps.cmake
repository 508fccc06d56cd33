# The configuration read inside the window's start-up on the simulated board.
ondrel_test(app_startup_config_steps_test SOURCES app/startup_config_steps_test.cpp LIBS ondrel_app)
