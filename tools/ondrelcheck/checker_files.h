#pragma once
// Where the checker finds the configuration it reads and the stream source plugin it checks: as the
// receiver does (receiver/file_locations.h). Run from its build or from a folder with an ondrelConfig.ini
// it reads the ondrelConfig.ini beside it; installed it reads the user's configuration file. Either way it
// prefers the plugin of its build or its installation, as the receiver does, to a per-user copy.
#include <filesystem>

namespace ondrel::ondrelcheck {

struct CheckerFiles {
    std::filesystem::path configFile;   // holds [WebMonitoring] ReportServer
    std::filesystem::path pluginFolder; // preferred to other copies; empty: none
};

CheckerFiles LocateCheckerFiles(const std::filesystem::path& programFolder);

} // namespace ondrel::ondrelcheck
