ondrel_test(app_startup_e2e_test SOURCES app/startup_e2e_test.cpp LIBS ondrel_test_support Threads::Threads
  ENV ${ondrel_playback_env})
target_compile_definitions(app_startup_e2e_test PRIVATE ONDREL_EXECUTABLE="$<TARGET_FILE:ondrel>")
add_dependencies(app_startup_e2e_test ondrel)
