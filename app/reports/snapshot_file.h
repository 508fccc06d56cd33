#pragma once
// Writing a snapshot to its JPEG file. A snapshot never replaces a file: when "photoT231838.JPG" exists
// (a second snapshot in the same second, or the same time another day) the next free name
// "photoT231838_2.JPG", "_3", ... is taken, each created only when absent. A write that fails removes the
// file it started, so no partial picture is left.
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace ondrel::app {

struct SnapshotWrite {
    bool ok = false;
    std::string path;  // the file written, or the one that could not be
    std::string error; // the system's reason (empty when ok)
};

// `directory` ends with '/' or is empty (the working directory).
SnapshotWrite WriteSnapshotFile(const std::string& directory, const std::tm& when, const std::vector<uint8_t>& jpeg);

} // namespace ondrel::app
