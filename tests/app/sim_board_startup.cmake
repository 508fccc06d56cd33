# Start-up on the default simulated board with the board's configuration beside the program.
ondrel_test(app_sim_board_startup_test SOURCES app/sim_board_startup_test.cpp LIBS ondrel_app ENV ${ondrel_playback_env})
ondrel_on_sim_board(app_sim_board_startup_test)
