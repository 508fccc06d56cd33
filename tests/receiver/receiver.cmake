# The receiver window's shared state and its settings table.
ondrel_test(receiver_state_tests SOURCES receiver/receiver_state_test.cpp LIBS ondrel_receiver)
