# The window's layout: the rules as values, and the window on the default simulated board.
find_package(Qt6 REQUIRED COMPONENTS Test)
ondrel_test(app_layout_rules_test SOURCES app/layout_rules_test.cpp LIBS ondrel_app)
ondrel_test(app_window_layout_test SOURCES app/window_layout_test.cpp LIBS ondrel_app Qt6::Test
  ENV ${ondrel_playback_env})
# Every view and floating panel on a 1280 x 1024 screen and on a 1024 x 600 one (offscreen screens of
# those sizes).
foreach(screen 1280x1024 1024x600)
  string(REPLACE "x" ";" dims ${screen})
  list(GET dims 0 width)
  list(GET dims 1 height)
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/screen-${screen}.json
    "{ \"screens\": [ { \"name\": \"screen\", \"x\": 0, \"y\": 0, \"width\": ${width}, \"height\": ${height}, \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1 } ] }\n")
endforeach()
ondrel_test(app_window_views_test SOURCES app/window_views_test.cpp LIBS ondrel_app Qt6::Test
  ENV QT_QPA_PLATFORM=offscreen:configfile=${CMAKE_CURRENT_BINARY_DIR}/screen-1280x1024.json ${ondrel_playback_env})
add_test(NAME app_window_views_1024x600 COMMAND app_window_views_test)
ondrel_test_environment(env app_window_views_1024x600 ${ondrel_playback_env}
  QT_QPA_PLATFORM=offscreen:configfile=${CMAKE_CURRENT_BINARY_DIR}/screen-1024x600.json)
set_tests_properties(app_window_views_1024x600 PROPERTIES ENVIRONMENT "${env}")
# The movable panels, dragged with the mouse as the window system hands it in, on the 1280 x 1024 screen.
ondrel_test(app_window_panels_test SOURCES app/window_panels_test.cpp LIBS ondrel_app Qt6::Test
  ENV QT_QPA_PLATFORM=offscreen:configfile=${CMAKE_CURRENT_BINARY_DIR}/screen-1280x1024.json ${ondrel_playback_env})
