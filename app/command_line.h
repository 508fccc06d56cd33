#pragma once
#include <optional>
#include <string>
#include <vector>

namespace ondrel::app {

inline constexpr const char* DefaultConfigFileName = "ondrelConfig.ini";

struct ConfigFileChoice {
    std::string fileName;               // the file to read, in the program's directory
    std::optional<std::string> message; // set when the parameter was refused
};

// The configuration file named on the command line. One parameter is taken when it is a plain file name
// (no directory part, no "..") that begins with "ondrelConfig"; any other single parameter is refused
// with a message and the default file is used; no parameter or several mean the default file.
ConfigFileChoice ChooseConfigFile(const std::vector<std::string>& parameters);

} // namespace ondrel::app
