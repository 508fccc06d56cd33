# Programme, PID and codec choice and the automatic programme list on the window: the handlers against a
# stand-in playback graph in virtual time, and the whole path on the simulated board's stream with the
# real graph (bounded waits in real time).
ondrel_test(app_programme_selection_test
  SOURCES app/programme_selection_test.cpp
  LIBS ondrel_test_support ondrel_app)

pkg_check_modules(PROGRAMMES_TEST_GST REQUIRED IMPORTED_TARGET gstreamer-1.0)
ondrel_test(app_programmes_e2e_test
  SOURCES app/programmes_e2e_test.cpp
  LIBS ondrel_app PkgConfig::PROGRAMMES_TEST_GST
  ENV ${ondrel_playback_env})
add_dependencies(app_programmes_e2e_test gstusrc)
