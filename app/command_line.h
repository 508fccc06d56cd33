#pragma once
#include "receiver/file_locations.h"

#include <optional>
#include <string>
#include <vector>

namespace ondrel::app {

inline constexpr const char* DefaultConfigFileName = receiver::ConfigFileName;

struct ConfigFileChoice {
    std::string fileName;               // the file to read, in the configuration's folder
    std::optional<std::string> message; // set when the parameter was refused
};

// The configuration file named on the command line. One parameter is taken when it is a plain file name
// (no directory part, no "..") that begins with "ondrelConfig"; any other single parameter is refused
// with a message and the default file is used; no parameter or several mean the default file.
ConfigFileChoice ChooseConfigFile(const std::vector<std::string>& parameters);

} // namespace ondrel::app
