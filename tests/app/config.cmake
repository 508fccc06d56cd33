ondrel_test(app_config_test
  SOURCES app/config_profile_reader_test.cpp app/config_read_test.cpp app/config_calibration_test.cpp
    app/config_report_bounds_test.cpp app/sample_configuration_read_test.cpp
  LIBS ondrel_app)
