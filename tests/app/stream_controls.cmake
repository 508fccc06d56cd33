# The stream outputs' Qt controls. Brings its own main (a QApplication).
add_executable(stream_controls_test app/stream_controls_test.cpp)
target_link_libraries(stream_controls_test PRIVATE ondrel_test_support)
target_link_libraries(stream_controls_test PRIVATE ondrel_app GTest::gtest)
target_include_directories(stream_controls_test PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
gtest_discover_tests(stream_controls_test DISCOVERY_TIMEOUT 60)
ondrel_discovered_tests_environment(stream_controls_test)
