# The receiver window's shared state and its settings table.
ondrel_test(receiver_state_tests SOURCES receiver/receiver_state_test.cpp LIBS ondrel_receiver)
# Where the programs find their files, the first start of an installed receiver, the sample configuration.
ondrel_test(receiver_files_tests
  SOURCES receiver/file_locations_test.cpp receiver/sample_configuration_test.cpp
  LIBS ondrel_receiver)
target_compile_definitions(receiver_files_tests PRIVATE
  ONDREL_INSTALL_PLUGIN_DIR="${ONDREL_INSTALL_PLUGIN_DIR}"
  ONDREL_SAMPLE_CONFIG="${ONDREL_SAMPLE_CONFIG}")
add_dependencies(receiver_files_tests ondrel_sample_config_file)
