# The checker window on simulated boards in virtual time, its media checks on the real GStreamer registry
# (and, in child runs, on registries of their own) and its network check against loopback HTTP servers.
pkg_get_variable(ondrelcheck_gst_system_plugins gstreamer-1.0 pluginsdir)
ondrel_test(ondrelcheck_tests
  SOURCES tools/ondrelcheck_hardware_test.cpp tools/ondrelcheck_media_test.cpp tools/ondrelcheck_network_test.cpp
    tools/ondrelcheck_signal_test.cpp
  LIBS ondrel_test_support ondrel_tools Threads::Threads
  ENV ONDREL_MESSAGES=stderr ONDREL_BRIDGE=sim ${ondrel_playback_env})
target_compile_definitions(ondrelcheck_tests PRIVATE
  ONDREL_GST_SYSTEM_PLUGINS="${ondrelcheck_gst_system_plugins}"
  FILTERSETUP_EXECUTABLE="$<TARGET_FILE:filtersetup>"
  USRC_PLUGIN_FILE="$<TARGET_FILE:gstusrc>")
add_dependencies(ondrelcheck_tests filtersetup gstusrc)

ondrel_test(ondrelcheck_e2e_test SOURCES tools/ondrelcheck_e2e_test.cpp LIBS ondrel_test_support Threads::Threads)
target_compile_definitions(ondrelcheck_e2e_test PRIVATE ONDRELCHECK_EXECUTABLE="$<TARGET_FILE:ondrelcheck>")
add_dependencies(ondrelcheck_e2e_test ondrelcheck)
# The checker's window on a 1280 x 1024 and a 1024 x 600 screen (the screens of the window views' suite).
foreach(screen 1280x1024 1024x600)
  add_test(NAME ondrelcheck_window_${screen} COMMAND ondrelcheck_tests --gtest_filter=CheckerWindow.*)
  ondrel_test_environment(env ondrelcheck_window_${screen} ONDREL_MESSAGES=stderr ONDREL_BRIDGE=sim ONDREL_AUDIO=none
    QT_QPA_PLATFORM=offscreen:configfile=${CMAKE_CURRENT_BINARY_DIR}/screen-${screen}.json)
  set_tests_properties(ondrelcheck_window_${screen} PROPERTIES ENVIRONMENT "${env}")
endforeach()
