# The simulated tuners and LNA.
ondrel_test(sim_tuner_models_test SOURCES sim/tuner_models_test.cpp LIBS ondrel_sim)
