# Start-up with the front-panel displays attached to the simulated board and switched on by the
# configuration.
ondrel_test(app_startup_displays_test SOURCES app/startup_displays_test.cpp LIBS ondrel_app)
