# The demo's picture check on pictures with and without a picture, 8 and 16 bits a sample.
find_package(Python3 COMPONENTS Interpreter)
if(Python3_Interpreter_FOUND)
  add_test(NAME demo_picture_check
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/scripts/picture_check_test.py
      ${PROJECT_SOURCE_DIR}/scripts/picture-check)
endif()

# The programs and scripts the README names exist after the build it has the reader run before them
# (scripts/readme-commands.list); ninja is asked what each build makes, nothing is built.
if(CMAKE_GENERATOR MATCHES "Ninja" AND ONDREL_BENCH)
  add_test(NAME readme_commands
    COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/check-readme-commands ${CMAKE_BINARY_DIR})
endif()
