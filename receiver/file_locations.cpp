/*
 * Decides where the configuration, the saved data and the plugins live, and prepares the user's
 * folders. FactsForProgram gathers paths and environment values, ChooseFileLocations decides from
 * those facts alone without touching the disk, and LocateFiles joins the two. The result then goes
 * to PluginFolder, which looks for an existing folder, and to PrepareUserFolders, which creates
 * what is needed and returns text lines to report.
 */
#include "receiver/file_locations.h"
#include "receiver/sample_configuration.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

#ifndef ONDREL_BUILD_DIR
#define ONDREL_BUILD_DIR ""
#endif
#ifndef ONDREL_BUILD_PLUGIN_DIR
#define ONDREL_BUILD_PLUGIN_DIR ""
#endif
#ifndef ONDREL_PLUGIN_DIR_FROM_PROGRAMS
#define ONDREL_PLUGIN_DIR_FROM_PROGRAMS ""
#endif

namespace ondrel::receiver {

namespace fs = std::filesystem;

namespace {

// The base directory rules take a variable only when it holds an absolute path.
std::optional<fs::path> absolute(const std::optional<std::string>& value)
{
    if (!value || value->empty() || value->front() != '/')
        return std::nullopt;
    return fs::path(*value);
}

bool within(const fs::path& inner, const fs::path& outer)
{
    if (outer.empty() || inner.empty())
        return false;
    // Compares whole path components by text alone: for the outer folder /a/build, /a/build/bin
    // gives "bin" and is inside, the folder itself gives "." and is too, while /a/builder gives
    // "../builder" and is not.
    const fs::path relative = inner.lexically_normal().lexically_relative(outer.lexically_normal());
    return !relative.empty() && *relative.begin() != "..";
}

std::optional<std::string> environment(const char* name)
{
    const char* value = std::getenv(name);
    // Copied at once, since the environment's own text may change later. A variable set to nothing
    // comes back as an empty text, which absolute() refuses.
    return value ? std::optional<std::string>(value) : std::nullopt;
}

std::string reason(int code) { return std::error_code(code, std::generic_category()).message(); }

// Writes all of `text` to `fd`, going on after interruptions and short writes.
bool writeAll(int fd, const std::string& text)
{
    const char* data = text.data();
    size_t left = text.size();
    while (left > 0) {
        const ssize_t w = ::write(fd, data, left);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return false;
        data += w;
        left -= static_cast<size_t>(w);
    }
    return true;
}

// Creates `target` holding `text` unless something already stands there. The text goes to a hidden file in
// the same folder first and is linked under the target's name only once it is whole, so a program that
// stops half-way leaves no partial configuration, and a file the user made in the meantime is kept.
// Returns an error text, empty on success; `created` tells whether the file was made.
std::string createOnce(const fs::path& target, const std::string& text, bool& created)
{
    created = false;
    std::string staging = (target.parent_path() / ".ondrelConfig-XXXXXX").string();
    // mkstemp replaces the six X in place, hence the writable string, and creates the file with
    // mode 0600; fchmod below widens it to 0644.
    const int fd = ::mkstemp(staging.data());
    if (fd < 0)
        return "cannot write in " + target.parent_path().string() + ": " + reason(errno);
    // The text is synced before the file gets its final name; the chain stops at the first failure
    // and leaves its errno.
    const bool written = writeAll(fd, text) && ::fchmod(fd, 0644) == 0 && ::fsync(fd) == 0;
    int code = errno;
    if (::close(fd) != 0 && written)
        code = errno;
    std::string error;
    if (!written) {
        error = "cannot write " + staging + ": " + reason(code);
    } else if (::link(staging.c_str(), target.c_str()) == 0) {
        created = true;
    } else if (errno != EEXIST) {
        // link() does not replace a file: EEXIST means one is already there, which is no error and
        // leaves `created` false.
        error = "cannot create " + target.string() + ": " + reason(errno);
    }
    ::unlink(staging.c_str());
    // Only the staging name is gone by now; after a successful link the data lives on under the
    // target.
    return error;
}

std::string makeFolder(const fs::path& folder)
{
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec)
        return "cannot create the folder " + folder.string() + ": " + ec.message();
    if (!fs::is_directory(folder, ec))
        return "cannot use " + folder.string() + ": it is not a folder";
    return {};
}

} // namespace

FileLocations ChooseFileLocations(const FileLocationFacts& facts)
{
    FileLocations own;
    own.place = FilePlace::ProgramFolder;
    own.configDirectory = facts.programDirectory;
    own.dataDirectory = facts.programDirectory;
    // Either fact alone keeps the files beside the program, whatever the environment says.
    if (facts.configBesideProgram || within(facts.programDirectory, facts.buildDirectory))
        return own;

    const std::optional<fs::path> home = absolute(facts.home);
    std::optional<fs::path> config = absolute(facts.xdgConfigHome);
    std::optional<fs::path> data = absolute(facts.xdgDataHome);
    // Each folder falls back separately: with HOME=/home/u and only XDG_DATA_HOME=/srv/d set, the
    // configuration goes below /home/u/.config and the data below /srv/d.
    if (!config && home)
        config = *home / ".config";
    if (!data && home)
        data = *home / ".local" / "share";
    // Both folders are needed; if one is missing, the program folder serves for both and `problem`
    // says why.
    if (!config || !data) {
        own.problem = "HOME is not set to a folder, nor are XDG_CONFIG_HOME and XDG_DATA_HOME: the configuration "
                      "is read from, and snapshots are saved in, " + facts.programDirectory.string();
        return own;
    }
    FileLocations user;
    user.place = FilePlace::UserFolders;
    user.configDirectory = (*config / UserFolderName).lexically_normal();
    user.dataDirectory = (*data / UserFolderName).lexically_normal();
    return user;
}

FileLocationFacts FactsForProgram(const fs::path& programDirectory)
{
    FileLocationFacts facts;
    std::error_code ec;
    // Symbolic links are resolved here and for the build folder because within() compares text
    // only. On an error the call returns an empty path, hence the fallback to the path as given.
    facts.programDirectory = fs::weakly_canonical(programDirectory, ec);
    if (ec)
        facts.programDirectory = programDirectory;
    const fs::path build = ONDREL_BUILD_DIR;
    if (!build.empty()) {
        facts.buildDirectory = fs::weakly_canonical(build, ec);
        if (ec)
            facts.buildDirectory = build;
    }
    facts.configBesideProgram = fs::exists(facts.programDirectory / ConfigFileName, ec);
    facts.xdgConfigHome = environment("XDG_CONFIG_HOME");
    facts.xdgDataHome = environment("XDG_DATA_HOME");
    facts.home = environment("HOME");
    return facts;
}

fs::path RunningProgramFolder()
{
    std::error_code ec;
    // On Linux this link names the running executable however it was started; if it cannot be
    // read, the current directory is used.
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::current_path(ec) : self.parent_path();
}

FileLocations LocateFiles(const fs::path& programDirectory)
{
    return ChooseFileLocations(FactsForProgram(programDirectory));
}

fs::path InstalledPluginFolder(const fs::path& programDirectory)
{
    const fs::path fromPrograms = ONDREL_PLUGIN_DIR_FROM_PROGRAMS;
    return fromPrograms.empty() ? fs::path() : (programDirectory / fromPrograms).lexically_normal();
}

fs::path PluginFolder(const FileLocations& locations, const fs::path& programDirectory)
{
    std::error_code ec;
    const fs::path build = ONDREL_BUILD_PLUGIN_DIR;
    // A program that uses the user folders skips the build's plugins and looks only for the
    // installed ones; an empty result means no usable folder was found.
    if (locations.place == FilePlace::ProgramFolder && !build.empty() && fs::is_directory(build, ec))
        return build;
    const fs::path installed = InstalledPluginFolder(programDirectory);
    return !installed.empty() && fs::is_directory(installed, ec) ? installed : fs::path();
}

std::vector<std::string> PrepareUserFolders(const FileLocations& locations)
{
    std::vector<std::string> lines;
    if (!locations.problem.empty())
        lines.push_back(locations.problem);
    if (locations.place != FilePlace::UserFolders)
        return lines;
    if (std::string error = makeFolder(locations.configDirectory); !error.empty()) {
        lines.push_back(error);
    } else {
        const fs::path file = locations.configDirectory / ConfigFileName;
        bool created = false;
        // A configuration that already exists adds no line, so later starts stay silent here.
        if (std::string failure = createOnce(file, SampleConfiguration(), created); !failure.empty())
            lines.push_back(failure);
        else if (created)
            lines.push_back("Configuration created with the default settings: " + file.string());
    }
    // Tried even when the configuration folder failed, so one call reports both problems.
    if (std::string error = makeFolder(locations.dataDirectory); !error.empty())
        lines.push_back(error);
    return lines;
}

} // namespace ondrel::receiver
