ondrel_test(event_wait_test SOURCES hardware/event_wait_test.cpp LIBS ondrel_hardware)
