# Main-thread time of one picture report step on a full-HD frame, beside a bare JPEG compression of it.
add_executable(bench_picture_report picture_report.cpp)
target_link_libraries(bench_picture_report PRIVATE ondrel_app ondrel_jpeg benchmark::benchmark)
