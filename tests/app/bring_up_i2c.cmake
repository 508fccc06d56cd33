# Start-up's I2C bring-up and board edition on the simulated board, and the receiver window's state.
ondrel_test(app_bring_up_i2c_tests
  SOURCES
    app/bring_up_i2c_test.cpp
    app/receiver_state_test.cpp
  LIBS ondrel_app)
