/*
 * Picks the configuration file name from the command line, without checking that such a file
 * exists.
 */
#include "command_line.h"

namespace ondrel::app {

ConfigFileChoice ChooseConfigFile(const std::vector<std::string>& parameters)
{
    const std::string base = "ondrelConfig";
    if (parameters.size() != 1)
        return {DefaultConfigFileName, std::nullopt};
    const std::string& p = parameters.front();
    const bool plainName = p.find('/') == std::string::npos && p.find('\\') == std::string::npos &&
                           p.find("..") == std::string::npos;
    // ondrelConfig2.ini passes; ondrelconfig.ini does not, as case counts.
    if (plainName && p.compare(0, base.size(), base) == 0)
        return {p, std::nullopt};
    // Only the first 12 characters of the refused text are quoted.
    return {DefaultConfigFileName, "parameter no conform: (" + p.substr(0, base.size()) + ")"};
}

} // namespace ondrel::app
