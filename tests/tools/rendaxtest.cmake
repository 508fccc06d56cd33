# The test bench program's window on simulated boards, in virtual time.
ondrel_test(rendaxtest_tests
  SOURCES tools/rendaxtest_scan_test.cpp tools/rendaxtest_watch_test.cpp tools/rendaxtest_nim_test.cpp
    tools/rendaxtest_display_test.cpp tools/rendaxtest_lines_test.cpp tools/rendaxtest_signal_test.cpp
  LIBS ondrel_tools
  ENV ONDREL_MESSAGES=stderr)
target_compile_definitions(rendaxtest_tests PRIVATE ONDREL_SCENARIO_DIR="${PROJECT_SOURCE_DIR}/sim/scenarios")

ondrel_test(rendaxtest_e2e_test SOURCES tools/rendaxtest_e2e_test.cpp LIBS ondrel_test_support Threads::Threads)
target_compile_definitions(rendaxtest_e2e_test PRIVATE RENDAXTEST_EXECUTABLE="$<TARGET_FILE:rendaxtest>"
  ONDREL_SCENARIO_DIR="${PROJECT_SOURCE_DIR}/sim/scenarios")
add_dependencies(rendaxtest_e2e_test rendaxtest)
# The bench's window on a 1280 x 1024 and a 1024 x 600 screen (the screens of the window views' suite).
foreach(screen 1280x1024 1024x600)
  add_test(NAME rendaxtest_window_${screen} COMMAND rendaxtest_tests --gtest_filter=BenchWindowLayout.*)
  ondrel_test_environment(env rendaxtest_window_${screen} ONDREL_MESSAGES=stderr
    QT_QPA_PLATFORM=offscreen:configfile=${CMAKE_CURRENT_BINARY_DIR}/screen-${screen}.json)
  set_tests_properties(rendaxtest_window_${screen} PROPERTIES ENVIRONMENT "${env}")
endforeach()
