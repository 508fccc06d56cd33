# Every routine of several transactions with a refusing device, transactions sent whole beside byte by
# byte: the simulated chips end the same, the results are the same.
ondrel_test(hardware_refusal_tests
  SOURCES
    hardware/refusal_table_test.cpp
  LIBS ondrel_sim)
