# The emulated FT2232H: a libusb stand-in (ft2232h/usb_stand_in.cpp) under the real libftdi1, so that the
# libftdi back-end of the bridge API runs, libftdi included, without a board, root or kernel module.
# libftdi1 is linked statically (Debian's libftdi1-dev ships libftdi1.a) and whole, so every libusb call
# it makes resolves to the stand-in at link time; --as-needed then drops the shared libftdi1 and libusb
# that the hardware library names, and the system's libusb is never loaded.
find_library(ONDREL_LIBFTDI1_STATIC NAMES libftdi1.a)
if(ONDREL_LIBFTDI1_STATIC)
  add_library(ondrel_libftdi1_static STATIC IMPORTED GLOBAL)
  set_target_properties(ondrel_libftdi1_static PROPERTIES IMPORTED_LOCATION ${ONDREL_LIBFTDI1_STATIC})

  add_library(ondrel_emulated_ft2232h OBJECT
    ft2232h/eeprom_image.cpp
    ft2232h/emulated_ft2232h.cpp
    ft2232h/usb_stand_in.cpp)
  target_include_directories(ondrel_emulated_ft2232h PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(ondrel_emulated_ft2232h PUBLIC ondrel_sim)

  # Links a program against libftdi1 over the emulated bus.
  function(ondrel_on_emulated_ft2232h target)
    target_link_libraries(${target} PRIVATE ondrel_emulated_ft2232h
      "$<LINK_LIBRARY:WHOLE_ARCHIVE,ondrel_libftdi1_static>")
    target_link_options(${target} PRIVATE "LINKER:--as-needed")
  endfunction()

  ondrel_test(ftdi_emulated_test
    SOURCES ft2232h/ftdi_on_emulation_test.cpp
    LIBS ondrel_app)
  ondrel_on_emulated_ft2232h(ftdi_emulated_test)

  ondrel_test(ftdi_emulated_stream_test
    SOURCES ft2232h/ftdi_stream_test.cpp
    LIBS ondrel_test_support ondrel_app)
  ondrel_on_emulated_ft2232h(ftdi_emulated_stream_test)

  ondrel_test(ftdi_emulated_reader_stalls_test
    SOURCES ft2232h/ftdi_reader_stalls_test.cpp
    LIBS ondrel_test_support ondrel_app
    ENV ${ondrel_playback_env})
  ondrel_on_emulated_ft2232h(ftdi_emulated_reader_stalls_test)
  add_dependencies(ftdi_emulated_reader_stalls_test gstusrc)

  ondrel_test(ftdi_emulated_startup_test SOURCES ft2232h/ftdi_startup_test.cpp LIBS ondrel_app)
  ondrel_on_emulated_ft2232h(ftdi_emulated_startup_test)

  ondrel_test(ftdi_emulated_eeprom_test SOURCES ft2232h/eeprom_from_libftdi_test.cpp LIBS ondrel_hardware)
  ondrel_on_emulated_ft2232h(ftdi_emulated_eeprom_test)
else()
  message(STATUS "libftdi1.a not found: the emulated FT2232H suites are left out")
endif()
