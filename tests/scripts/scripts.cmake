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
if(CMAKE_GENERATOR MATCHES "Ninja" AND ONDREL_BENCH)
  add_test(NAME readme_commands
    COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/check-readme-commands ${CMAKE_BINARY_DIR})
endif()
