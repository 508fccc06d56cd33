# Start-up with the front-panel displays attached to the simulated board and switched on by the
# configuration.
ondrel_test(app_startup_displays_test SOURCES app/startup_displays_test.cpp LIBS ondrel_app)
# The apply step of start-up: a configuration file's values in the window's controls, the language of the
# window's own texts.
ondrel_test(app_startup_configuration_test SOURCES app/startup_configuration_test.cpp
  LIBS ondrel_test_support ondrel_app ENV ${ondrel_playback_env})
