# A signal while the receiver is busy on the simulated board: during start-up and during a search.
ondrel_test(app_signal_stop_test SOURCES app/signal_stop_test.cpp LIBS ondrel_app ENV ${ondrel_playback_env})
add_dependencies(app_signal_stop_test gstusrc)
