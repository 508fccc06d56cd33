/*
 * Takes both paths from the receiver's own lookup, so checker and receiver agree on configuration
 * and plugin folder for the same program folder.
 */
#include "tools/ondrelcheck/checker_files.h"

#include "receiver/file_locations.h"

namespace ondrel::ondrelcheck {

CheckerFiles LocateCheckerFiles(const std::filesystem::path& programFolder)
{
    const receiver::FileLocations at = receiver::LocateFiles(programFolder);
    CheckerFiles files;
    files.configFile = at.configDirectory / receiver::ConfigFileName;
    files.pluginFolder = receiver::PluginFolder(at, programFolder);
    return files;
}

} // namespace ondrel::ondrelcheck
