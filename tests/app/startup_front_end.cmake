# Start-up's order as a trace, its front-end identification on simulated boards, and what it shows for
# each module and board (with the tuner's register listing).
ondrel_test(app_startup_front_end_tests
  SOURCES
    app/nim_identification_test.cpp
    app/startup_front_end_test.cpp
    app/start_up_order_test.cpp
    app/tuner_register_listing_test.cpp
  LIBS ondrel_app
  ENV ${ondrel_playback_env})
add_dependencies(app_startup_front_end_tests gstusrc)
