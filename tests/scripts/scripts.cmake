# The demo's picture check on pictures with and without a picture, 8 and 16 bits a sample; the wording of
# the source tree; its layering.
find_package(Python3 COMPONENTS Interpreter)
if(Python3_Interpreter_FOUND)
  add_test(NAME demo_picture_check
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/scripts/picture_check_test.py
      ${PROJECT_SOURCE_DIR}/scripts/picture-check)
  add_test(NAME source_tree_wording
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/scripts/tree_wording_test.py ${PROJECT_SOURCE_DIR})
  # Nothing below app/ includes app/, and no area folder of app/ includes the main window's header.
  add_test(NAME app_layering
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/scripts/layering_test.py ${PROJECT_SOURCE_DIR})
endif()

# The programs and scripts the README names exist after the build it has the reader run before them
# (scripts/readme-commands.list); ninja is asked what each build makes, nothing is built.
if(CMAKE_GENERATOR MATCHES "Ninja")
  add_test(NAME readme_commands
    COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/check-readme-commands ${CMAKE_BINARY_DIR})
endif()

# The sample configuration the README links (docs/ondrelConfig.ini) is the one the build writes from the
# configuration read's key tables, so that it names every key with its current default.
add_test(NAME docs_sample_configuration
  COMMAND bash -c "diff -u \"$1\" \"$2\" || { echo \"$1 differs from the sample the build writes: cp $2 $1\"; exit 1; }"
    sample ${PROJECT_SOURCE_DIR}/docs/ondrelConfig.ini ${ONDREL_SAMPLE_CONFIG})
