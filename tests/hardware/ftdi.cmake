# The libftdi back-end: the pieces that work without a board.
ondrel_test(ftdi_backend_test
  SOURCES hardware/ftdi_device_list_test.cpp
          hardware/ftdi_eeprom_user_area_test.cpp
          hardware/ftdi_packets_test.cpp
          hardware/ftdi_receive_queue_test.cpp
          hardware/ftdi_status_test.cpp
          hardware/ftdi_library_test.cpp
          ft2232h/eeprom_image.cpp
  LIBS ondrel_sim)
