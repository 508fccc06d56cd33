# The installation: `cmake --install` of this build into temporary folders, and the installed programs run
# in homes of their own (the receiver on the simulated board, offscreen).
pkg_get_variable(install_gst_system_plugins gstreamer-1.0 pluginsdir)
ondrel_test(install_test SOURCES install/install_test.cpp LIBS ondrel_test_support)
target_compile_definitions(install_test PRIVATE
  CMAKE_COMMAND="${CMAKE_COMMAND}"
  ONDREL_BUILD_DIR="${CMAKE_BINARY_DIR}"
  ONDREL_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
  ONDREL_VERSION="${PROJECT_VERSION}"
  ONDREL_INSTALL_PLUGIN_DIR="${ONDREL_INSTALL_PLUGIN_DIR}"
  ONDREL_GST_SYSTEM_PLUGINS="${install_gst_system_plugins}")
# Everything the installation takes.
add_dependencies(install_test ondrel ondrelcheck rendaxtest filtersetup gstusrc ondrel_sample_config_file)
