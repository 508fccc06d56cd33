# filtersetup: where the user's plugin folder is, and the built program run as a child in temporary homes.
ondrel_test(filtersetup_test
  SOURCES tools/plugin_folder_test.cpp tools/filtersetup_test.cpp
  LIBS ondrel_test_support ondrel_tools Threads::Threads)
target_compile_definitions(filtersetup_test PRIVATE
  FILTERSETUP_EXECUTABLE="$<TARGET_FILE:filtersetup>"
  USRC_PLUGIN_FILE="$<TARGET_FILE:gstusrc>"
  ONDREL_INSTALL_PLUGIN_DIR="${ONDREL_INSTALL_PLUGIN_DIR}")
add_dependencies(filtersetup_test filtersetup gstusrc)
# Under AddressSanitizer the plugin filtersetup installs is sanitized: the system's gst-inspect-1.0 loads it
# only with the sanitizer's runtime preloaded.
if(ondrel_asan_runtime)
  target_compile_definitions(filtersetup_test PRIVATE ONDREL_ASAN_RUNTIME="${ondrel_asan_runtime}")
endif()
