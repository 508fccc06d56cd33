# The reception reports: document and data-log rules, the upload (a real HTTP server of the test on
# 127.0.0.1), the report thread, the window's switches and data log, and the shut-down orders.
ondrel_test(app_reports_test
  SOURCES
    app/reports/report_document_test.cpp
    app/reports/report_upload_test.cpp
    app/reports/web_thread_test.cpp
  LIBS ondrel_test_support ondrel_app ondrel_web PkgConfig::PUGIXML PkgConfig::CURL)
ondrel_test(app_reception_reports_test
  SOURCES app/reports/reception_reports_test.cpp
  LIBS ondrel_test_support ondrel_app PkgConfig::PUGIXML)
ondrel_test(app_shut_down_test SOURCES app/shut_down_test.cpp LIBS ondrel_test_support ondrel_app ENV ${ondrel_playback_env})
add_dependencies(app_shut_down_test gstusrc)
# The picture reports: their rules, the JPEG codec, and the window's picture step, uploads and snapshots.
ondrel_test(app_picture_reports_test
  SOURCES
    app/reports/jpeg_codec_test.cpp
    app/reports/picture_rules_test.cpp
    app/reports/picture_reports_test.cpp
  LIBS ondrel_test_support ondrel_app ondrel_jpeg PkgConfig::PUGIXML)
