# The display drivers and their fonts, and the test bench's character LCD: each driver over a recording
# byte writer (whose bytes may also feed a simulated display), in virtual time.
ondrel_test(hardware_display_tests
  SOURCES
    hardware/display_fonts_test.cpp
    hardware/display_oled_test.cpp
    hardware/display_digole_test.cpp
    hardware/display_lcd_test.cpp
  LIBS ondrel_sim)
