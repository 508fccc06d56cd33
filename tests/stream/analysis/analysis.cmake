ondrel_test(analysis_test
  SOURCES
    stream/analysis/buffer_test.cpp
    stream/analysis/packet_test.cpp
    stream/analysis/streams_test.cpp
    stream/analysis/tables_test.cpp
  LIBS ondrel_test_support ondrel_stream)
