// filtersetup: installs the stream source element's plugin, the libgstusrc.so that sits beside this program
// (in the build) or in the plugin folder of the installation this program belongs to, into the user's
// GStreamer plugin folder, where the registry of every program of this user finds it, and checks that the
// registry then resolves the element. Besides --help and --version, arguments are ignored.
//
// Exit codes: 0 installed and found; 1 no plugin beside the program nor in its installation; 3 the folder
// or the file cannot be written; 4 the file is not a working plugin (nothing installed), or it was installed
// but the registry does not resolve the element. Every failure is one line on standard error.
#include "tools/filtersetup/plugin_check.h"
#include "tools/filtersetup/plugin_file.h"
#include "tools/filtersetup/plugin_folder.h"
#include "tools/program_help.h"

#include "receiver/file_locations.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

using namespace ondrel::tools;

namespace {

enum Exit { Installed = 0, NoPlugin = 1, NotWritable = 3, NotResolved = 4 };

int failure(Exit code, const std::string& text)
{
    std::fprintf(stderr, "filtersetup: %s\n", text.c_str());
    return code;
}

std::string said(const FileError& e) { return e.path + ": " + e.reason; }

const char* environment(const char* name, const char* fallback)
{
    const char* v = std::getenv(name);
    return v ? v : std::getenv(fallback);
}

bool sameFile(const std::string& a, const std::string& b)
{
    struct stat sa {}, sb {};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

// Why the registry does not resolve the element from the installed file.
std::string whyNotFound(const std::string& folder)
{
    if (environment("GST_PLUGIN_SYSTEM_PATH_1_0", "GST_PLUGIN_SYSTEM_PATH"))
        return "GST_PLUGIN_SYSTEM_PATH is set, so GStreamer does not scan the user plugin folder " + folder;
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] && xdg[0] != '/')
        return "XDG_DATA_HOME is a relative path, so GStreamer scans another folder than " + folder;
    return "the GStreamer registry does not list it";
}

} // namespace

int main(int argc, char** argv)
{
    if (const auto answered = AnswerHelpOrVersion("filtersetup", argc, argv))
        return *answered;

    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        return failure(NoPlugin, "cannot tell where the program lies: /proc/self/exe: " + ec.message());
    // The plugin beside the program (the build puts it there); else the one its installation put in place.
    std::string source = (self.parent_path() / kPluginFileName).string();
    const std::filesystem::path installed = ondrel::receiver::InstalledPluginFolder(self.parent_path()) / kPluginFileName;
    if (!std::filesystem::exists(std::filesystem::symlink_status(source, ec)) && !installed.parent_path().empty() &&
        std::filesystem::exists(installed, ec))
        source = installed.string();
    std::vector<char> bytes;
    FileError error;
    if (!ReadWholeFile(source, bytes, error))
        return failure(NoPlugin, "no plugin to install: " + said(error) +
                                     (installed.parent_path().empty() ? "" : " (nor in " + installed.parent_path().string() + ")"));

    // The file must load before a copy of it takes the installed name: a broken file in the plugin folder
    // would be recorded as broken in the user's registry, and would replace a working copy. The check loads
    // the file beside the program, whose bytes are the ones copied (GStreamer finds a plugin's entry point by
    // its file name, which a staging copy does not have).
    const LoadCheck load = CheckPluginLoads(source, kElementName);
    if (!load.ok)
        return failure(NotResolved, source + " is not a working plugin (" + load.reason + "); nothing installed");

    const auto folder = UserPluginFolder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
    if (!folder)
        return failure(NotWritable, "no user plugin folder: HOME is not set and XDG_DATA_HOME is unset, empty or relative");
    const std::string target = *folder + "/" + kPluginFileName;
    if (!MakeFolder(*folder, error))
        return failure(NotWritable, "cannot create the plugin folder " + said(error));
    if (InspectTarget(target) == TargetKind::Directory)
        return failure(NotWritable, target + " is a directory; it is left as it is and nothing is installed");

    StagedFile staged;
    if (!staged.Write(*folder, bytes, error))
        return failure(NotWritable, "cannot write into " + said(error));
    if (!staged.MoveTo(target, error))
        return failure(NotWritable, "cannot install " + said(error));

    const Resolution found = ResolveElement(kElementName);
    if (!found.initialised)
        return failure(NotResolved, "installed " + target + ", but GStreamer could not start: " + found.error);
    if (!found.found)
        return failure(NotResolved, "installed " + target + ", but " + kElementName + " is not found: " + whyNotFound(*folder));
    if (!sameFile(found.file, target))
        std::fprintf(stderr, "filtersetup: note: %s is found first in %s, which programs with this environment use instead of %s\n",
                     kElementName, found.file.empty() ? "a library" : found.file.c_str(), target.c_str());
    std::printf("filtersetup: installed %s\n", target.c_str());
    return Installed;
}
