ondrel_test(sim_channel_b_test SOURCES sim/channel_b_test.cpp sim/scenario_test.cpp LIBS ondrel_sim)
