#pragma once
// Where the checker finds the configuration it reads and the stream source plugin it checks: as the
// receiver does (receiver/file_locations.h). Run from its build or from a folder with an ondrelConfig.ini
// it reads the ondrelConfig.ini beside it and relies on GStreamer's registry alone; installed it reads the
// user's configuration file and scans its installation's plugin folder too.
#include <filesystem>

namespace ondrel::ondrelcheck {

struct CheckerFiles {
    std::filesystem::path configFile;   // holds [WebMonitoring] ReportServer
    std::filesystem::path pluginFolder; // scanned besides GStreamer's own path; empty: none
};

CheckerFiles LocateCheckerFiles(const std::filesystem::path& programFolder);

} // namespace ondrel::ondrelcheck
