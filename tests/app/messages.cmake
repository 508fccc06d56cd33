# The configuration messages and the memories: the message format and the applier as tables, the listener
# over real multicast on the loopback interface, and the messages and memories on the simulated board.
ondrel_test(app_messages_test SOURCES app/messages_test.cpp LIBS ondrel_app)
ondrel_test(app_messages_listener_test SOURCES app/messages_listener_test.cpp LIBS ondrel_app)
ondrel_test(app_messages_window_test SOURCES app/messages_window_test.cpp LIBS ondrel_app ENV ${ondrel_playback_env})
find_package(Qt6 REQUIRED COMPONENTS Test)
target_link_libraries(app_messages_window_test PRIVATE Qt6::Test)
ondrel_on_sim_board(app_messages_window_test)
