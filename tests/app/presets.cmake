# The frequency and symbol-rate presets and the OSCAR-100 grid.
ondrel_test(app_presets_test SOURCES app/presets_test.cpp LIBS ondrel_app)
