# The angular gauge of the measurement displays, drawn offscreen.
ondrel_test(widgets_gauge_test SOURCES widgets/angular_gauge_test.cpp LIBS ondrel_widgets)
