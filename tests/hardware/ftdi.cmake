# The libftdi back-end: the pieces that work without a board.
ondrel_test(ftdi_backend_test
  SOURCES hardware/ftdi_device_list_test.cpp
          hardware/ftdi_receive_queue_test.cpp
          hardware/ftdi_status_test.cpp
          hardware/ftdi_library_test.cpp
  LIBS ondrel_sim)
