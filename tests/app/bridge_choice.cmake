ondrel_test(app_bridge_choice_test SOURCES app/bridge_choice_test.cpp app/command_line_test.cpp LIBS ondrel_app)
