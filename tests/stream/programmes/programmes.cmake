# The rules and texts of programme choice and of the automatic programme list. Plain C++.
ondrel_test(programmes_test
  SOURCES stream/programmes/programmes_test.cpp
  LIBS ondrel_test_support ondrel_stream)
