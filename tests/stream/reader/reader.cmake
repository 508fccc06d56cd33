# The stream reader and its outputs: read attempts and outputs on a scripted channel, the reader thread
# and its main-thread side on the simulated channel B, and the steady state's allocations and reads.
ondrel_test(stream_reader_test
  SOURCES stream/reader/read_block_test.cpp stream/reader/outputs_test.cpp stream/reader/stream_outputs_test.cpp
  LIBS ondrel_test_support ondrel_stream ondrel_sim)

# The reader thread and the mailbox; tests/stream/reader/run-tsan.sh runs this one under the thread
# sanitizer.
ondrel_test(stream_reader_thread_test
  SOURCES stream/reader/thread_test.cpp stream/reader/mailbox_test.cpp
  LIBS ondrel_test_support ondrel_stream ondrel_sim)

# Replaces the global operator new to count allocations: a program of its own. Its graph is the real
# stream source element, found through the registry in the build's plugin folder.
pkg_check_modules(READER_TEST_GST REQUIRED IMPORTED_TARGET gstreamer-1.0)
ondrel_test(stream_reader_steady_test
  SOURCES stream/reader/steady_state_test.cpp stream/reader/usrc_feed.cpp
  LIBS ondrel_test_support ondrel_stream ondrel_sim PkgConfig::READER_TEST_GST
  ENV ${ondrel_playback_env})
add_dependencies(stream_reader_steady_test gstusrc)

# The stream path stopped as a whole (SIGSTOP, SIGCONT) in a child process, on board time it shares with
# the test.
ondrel_test(stream_reader_stopped_process_test
  SOURCES stream/reader/stopped_process_test.cpp
  LIBS ondrel_test_support ondrel_stream ondrel_sim)
