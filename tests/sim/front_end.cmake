# The simulated front-end module and its scenario keys.
ondrel_test(sim_front_end_tests SOURCES sim/front_end_test.cpp LIBS ondrel_sim)
