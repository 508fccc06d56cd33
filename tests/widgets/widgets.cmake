# The painted controls need a QApplication, so this program brings its own main (widgets_main_test.cpp)
# instead of gtest_main; the environment matches the ondrel_test helper.
find_package(Qt6 REQUIRED COMPONENTS Test)
add_executable(widgets_test
  widgets/widgets_main_test.cpp
  widgets/painting_test.cpp
  widgets/move_panel_test.cpp
  widgets/comp_canvas_test.cpp
  widgets/color_btn_test.cpp
  widgets/grad_btn_test.cpp
  widgets/check_box_test.cpp
  widgets/on_off_test.cpp
  widgets/ellipse_test.cpp
  widgets/led_test.cpp
  widgets/scope_test.cpp
  widgets/spectrum_test.cpp
  widgets/memo_test.cpp
  widgets/fast_bmp_test.cpp
  widgets/image_effects_test.cpp
  widgets/bitmap_test.cpp
  widgets/wave_volume_test.cpp
  widgets/radio_group_test.cpp
  widgets/track_bar_test.cpp
  widgets/mask_edit_test.cpp
  widgets/divider_test.cpp
  widgets/end_signals_test.cpp
)
target_link_libraries(widgets_test PRIVATE ondrel_widgets Qt6::Test GTest::gtest)
target_include_directories(widgets_test PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
gtest_discover_tests(widgets_test DISCOVERY_TIMEOUT 60)
ondrel_discovered_tests_environment(widgets_test)
