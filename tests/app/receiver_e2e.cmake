# The whole receiver on the default simulated board, in process and in real time, with the board's
# configuration beside the program.
ondrel_test(app_receiver_e2e_test SOURCES app/receiver_e2e_test.cpp
  LIBS ondrel_test_support ondrel_app PkgConfig::PUGIXML ENV ${ondrel_playback_env})
ondrel_on_sim_board(app_receiver_e2e_test)
