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

# A stream source plugin of another interface version, as a copy that filtersetup of another build left in
# the user's plugin folder: the plugin's own sources declaring version 1, under the plugin's file name in a
# folder of its own.
pkg_check_modules(INSTALL_TEST_USRC_GST REQUIRED IMPORTED_TARGET gstreamer-1.0 gstreamer-base-1.0)
add_library(gstusrc_other_interface MODULE
  ${PROJECT_SOURCE_DIR}/stream/usrc/batch_queue.cpp
  ${PROJECT_SOURCE_DIR}/stream/usrc/usrc_plugin.cpp
  ${PROJECT_SOURCE_DIR}/stream/usrc/usrc_src.cpp)
target_include_directories(gstusrc_other_interface PRIVATE ${PROJECT_SOURCE_DIR})
target_compile_definitions(gstusrc_other_interface PRIVATE USRC_VERSION="${PROJECT_VERSION}"
                           USRC_DECLARED_INTERFACE_VERSION="1")
target_link_libraries(gstusrc_other_interface PRIVATE PkgConfig::INSTALL_TEST_USRC_GST Threads::Threads)
set_target_properties(gstusrc_other_interface PROPERTIES
  OUTPUT_NAME gstusrc
  LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/other-interface
  CXX_VISIBILITY_PRESET hidden
  VISIBILITY_INLINES_HIDDEN ON)
target_compile_definitions(install_test PRIVATE OTHER_INTERFACE_PLUGIN="$<TARGET_FILE:gstusrc_other_interface>")
add_dependencies(install_test gstusrc_other_interface)
