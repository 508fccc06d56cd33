# The simulated carrier: its scenario keys, the lock through the receiver's register, tuner and GPIO
# routines, its status and measurement registers, and the stream it puts on channel B.
ondrel_test(sim_carrier_tests
  SOURCES
    sim/carrier_lock_test.cpp
  LIBS ondrel_sim)
