# The simulated carrier: its scenario keys, the lock through the receiver's register, tuner and GPIO
# routines, its status and measurement registers, and the stream it puts on channel B.
ondrel_test(sim_carrier_tests
  SOURCES
    sim/carrier_lock_test.cpp
    sim/carrier_measurements_test.cpp
    sim/carrier_stream_test.cpp
    sim/ts_looper_test.cpp
  LIBS ondrel_sim)

# Two passes of the carrier's clip through an ordinary GStreamer decoding chain (files only).
pkg_check_modules(SIM_CLIP_TEST_GST REQUIRED IMPORTED_TARGET gstreamer-1.0 gstreamer-app-1.0)
ondrel_test(sim_clip_decode_test
  SOURCES sim/clip_decode_test.cpp
  LIBS ondrel_sim PkgConfig::SIM_CLIP_TEST_GST)
