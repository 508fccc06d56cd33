# The window's layout: the rules as values, and the window on the default simulated board.
find_package(Qt6 REQUIRED COMPONENTS Test)
ondrel_test(app_layout_rules_test SOURCES app/layout_rules_test.cpp LIBS ondrel_app)
ondrel_test(app_window_layout_test SOURCES app/window_layout_test.cpp LIBS ondrel_app Qt6::Test
  ENV ${ondrel_playback_env})
