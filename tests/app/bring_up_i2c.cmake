# Start-up's I2C bring-up and board edition on the simulated board.
ondrel_test(app_bring_up_i2c_tests
  SOURCES
    app/bring_up_i2c_test.cpp
  LIBS ondrel_app)
