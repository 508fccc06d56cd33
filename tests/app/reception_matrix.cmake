# The reception matrix: the whole window on the simulated board in virtual time, one ctest entry per
# carrier case so that the cases run side by side. GStreamer for the playback graphs the slow carriers'
# cases count.
pkg_check_modules(RECEPTION_MATRIX_GST REQUIRED IMPORTED_TARGET gstreamer-1.0)
ondrel_test(app_reception_matrix_test SOURCES app/reception_matrix_test.cpp
  LIBS ondrel_app PkgConfig::RECEPTION_MATRIX_GST ENV ${ondrel_playback_env})
ondrel_on_sim_board(app_reception_matrix_test)
