#pragma once
// Where the receiver and the checker find their configuration and where the receiver puts its snapshots.
//
// A program that runs from its build, or from a folder of its own that holds an ondrelConfig.ini, keeps
// everything in its own folder: it reads the configuration file there and saves its snapshots there. A
// program started anywhere else (installed, for instance in /usr/local/bin, where its user cannot write)
// reads $XDG_CONFIG_HOME/ondrel/ondrelConfig.ini (~/.config/ondrel/ by default), which the receiver creates
// from the sample on its first start, and saves its snapshots in $XDG_DATA_HOME/ondrel (~/.local/share/ondrel).
// Recordings and the data log go to the working directory either way.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace ondrel::receiver {

// The configuration file's default name, and the folder of the program's own files in the user's folders.
inline constexpr const char* ConfigFileName = "ondrelConfig.ini";
inline constexpr const char* UserFolderName = "ondrel";

// What the choice rests on.
struct FileLocationFacts {
    std::filesystem::path programDirectory; // absolute
    std::filesystem::path buildDirectory;   // the build tree the program was built in (empty: none)
    bool configBesideProgram = false;       // an ondrelConfig.ini stands in programDirectory
    // The environment's values; nullopt when unset.
    std::optional<std::string> xdgConfigHome;
    std::optional<std::string> xdgDataHome;
    std::optional<std::string> home;
};

enum class FilePlace {
    ProgramFolder, // run from the build or from a folder of its own
    UserFolders,   // installed: the user's configuration and data folders
};

struct FileLocations {
    FilePlace place = FilePlace::ProgramFolder;
    std::filesystem::path configDirectory; // where ondrelConfig.ini (and the QSL picture) are read
    std::filesystem::path dataDirectory;   // where snapshots are written
    // Set when the program is installed but the user's folders cannot be named (HOME is not an absolute
    // path and the XDG variables do not name folders): the program's folder is used instead.
    std::string problem;
};

// The choice itself, on the facts given: no file is looked at.
FileLocations ChooseFileLocations(const FileLocationFacts& facts);

// The facts for a program in `programDirectory`: the build tree this program was built in, whether an
// ondrelConfig.ini stands there, and this process's environment.
FileLocationFacts FactsForProgram(const std::filesystem::path& programDirectory);

// The folder of the running program (of /proc/self/exe), or the working directory when that cannot be read.
std::filesystem::path RunningProgramFolder();

// ChooseFileLocations(FactsForProgram(programDirectory)).
FileLocations LocateFiles(const std::filesystem::path& programDirectory);

// Where an installation puts the stream source plugin, as seen from a program of it in `programDirectory`
// (<prefix>/bin/../lib/<multiarch>/gstreamer-1.0), whether or not it is there; empty when the build does
// not know.
std::filesystem::path InstalledPluginFolder(const std::filesystem::path& programDirectory);

// The folder of GStreamer plugins a program in `programDirectory` scans besides GStreamer's own path, or
// empty: for an installed program the plugin folder of its installation (GStreamer itself scans only its
// own prefix's, so an installation under /usr/local or ~/.local would not be found otherwise); for a
// program of the build the build's plugin folder. Either only while it is there.
std::filesystem::path PluginFolder(const FileLocations& locations, const std::filesystem::path& programDirectory);

// Makes the user's folders of an installed program: the configuration folder with the configuration file
// written from the sample when there is none (an existing file is never touched), and the data folder.
// Nothing for a program that keeps its files in its own folder. Returns the lines to log: what was
// created, and what could not be.
std::vector<std::string> PrepareUserFolders(const FileLocations& locations);

} // namespace ondrel::receiver
