# The stream source element and the playback graph (environment: ondrel_playback_env).
pkg_check_modules(PLAYBACK_TEST_GST REQUIRED IMPORTED_TARGET gstreamer-1.0 gstreamer-base-1.0 gstreamer-app-1.0)
set(playback_test_env ${ondrel_playback_env})

ondrel_test(playback_pure_test
  SOURCES stream/playback/pid_map_test.cpp stream/playback/graph_name_test.cpp
    stream/playback/sink_timeline_test.cpp stream/playback/decoding_errors_test.cpp
  LIBS ondrel_stream)

ondrel_test(usrc_src_test
  SOURCES stream/playback/usrc_src_test.cpp ../stream/usrc/batch_queue.cpp
  LIBS ondrel_test_support ondrel_stream PkgConfig::PLAYBACK_TEST_GST
  ENV ${playback_test_env})
add_dependencies(usrc_src_test gstusrc)

ondrel_test(playback_graph_test
  SOURCES stream/playback/playback_graph_test.cpp
  LIBS ondrel_test_support ondrel_stream PkgConfig::PLAYBACK_TEST_GST
  ENV ${playback_test_env})
add_dependencies(playback_graph_test gstusrc)

ondrel_test(audio_gain_test
  SOURCES stream/playback/audio_gain_test.cpp
  LIBS ondrel_stream PkgConfig::PLAYBACK_TEST_GST
  ENV ${playback_test_env})
add_dependencies(audio_gain_test gstusrc)
