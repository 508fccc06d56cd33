// filtersetup, the built program, run as a child: each case in a temporary home of its own, with its own
// data folder and registry cache, no GST_PLUGIN_PATH, the program and the plugin copied into a folder of
// their own, and started from another working directory.
#include "support/child_process.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <linux/capability.h>
#include <set>
#include <string>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using ondrel::testing::ChildOptions;
using ondrel::testing::ChildProcess;

// Reads the whole file as raw bytes. A file that cannot be opened gives an empty string and no
// error, so a missing file shows up later as a failed comparison of contents.
std::string contents(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces whatever the file held. The parent folder has to exist already: the stream does not
// create it, and a failed open is not reported here. That is why the cases create the plugin
// folder before they write into it.
void write(const fs::path& file, const std::string& bytes)
{
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// As root, permission bits do not stop writing into a folder. The programs this test starts run without
// that override (it leaves the bounding set of this process), so a read-only folder is read-only for them.
bool childrenRespectPermissions()
{
    // The static makes the drop happen at most once, on the first call, and later calls return the
    // remembered outcome. It cannot be undone in this process. A user other than root needs no
    // drop, so prctl is not called for one; as root, a refused drop gives false and the caller
    // skips its case.
    static const bool respected = ::geteuid() != 0 || ::prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0) == 0;
    return respected;
}

// One temporary tree per case: bin holds the program and the plugin, data receives the
// installation, and cwd is where the program starts. A case changes the tree or the environment
// first and then calls run(); nothing is reset between two runs, so a second one sees what the
// first left. The destructor removes the tree.
class Sandbox {
public:
    Sandbox()
    {
        // mkdtemp writes the final name over the X characters in place, so it needs this
        // modifiable string rather than a temporary one.
        std::string name = (fs::temp_directory_path() / "filtersetup-XXXXXX").string();
        root = ::mkdtemp(name.data()) ? fs::path(name) : fs::path();
        for (const fs::path& p : {bin(), home(), data(), cwd()})
            fs::create_directories(p);
        fs::copy_file(FILTERSETUP_EXECUTABLE, bin() / "filtersetup");
        fs::copy_file(USRC_PLUGIN_FILE, bin() / "libgstusrc.so");
        // The registry cache lies inside the sandbox too, so plugins found by another case, or by
        // the user's own GStreamer programs, do not carry over into this one.
        environment = {"HOME=" + home().string(), "XDG_DATA_HOME=" + data().string(),
                       "GST_REGISTRY=" + (root / "registry.bin").string(), "GST_PLUGIN_PATH="};
    }
    ~Sandbox()
    {
        // The read-only case takes write permission from a folder, and its contents could then not
        // be deleted by an ordinary user. Each folder gets its owner bits back before the iterator
        // steps into it. Links are left out because is_directory() follows them, and the
        // permissions of a target outside the tree would change.
        std::error_code ec;
        for (const auto& e : fs::recursive_directory_iterator(root, ec))
            if (e.is_directory() && !e.is_symlink())
                fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(root, ec);
    }

    // Sets (replaces) a variable of the child's environment; nullptr unsets it.
    void setVariable(const std::string& name, const char* value)
    {
        // The "=" is part of the match, so setting GST_PLUGIN_PATH leaves an entry such as
        // GST_PLUGIN_PATH_1_0=... alone. A name that is given a value is not taken out of unset:
        // GST_PLUGIN_SYSTEM_PATH starts in that list, and the case that sets it counts on the
        // value in environment winning.
        std::erase_if(environment, [&](const std::string& e) { return e.starts_with(name + "="); });
        if (value)
            environment.push_back(name + "=" + value);
        else
            unset.push_back(name);
    }

    fs::path bin() const { return root / "bin"; }
    fs::path home() const { return root / "home"; }
    fs::path data() const { return root / "data"; }
    fs::path cwd() const { return root / "cwd"; }
    // The per-user plugin folder that GStreamer derives from XDG_DATA_HOME. The constructor does
    // not create it, so on a fresh sandbox its existence is already a trace of the program.
    fs::path folder() const { return data() / "gstreamer-1.0" / "plugins"; }
    fs::path installed() const { return folder() / "libgstusrc.so"; }

    // The -1 stands until run() stores the child's own exit code.
    struct Result {
        int exitCode = -1;
        std::vector<std::string> lines; // standard error and output
    };
    // Starts in cwd(), which holds no plugin, so a plugin looked up relative to the working
    // directory would not be found. The lines are fetched after the wait, when the child has ended
    // or the two minutes are over.
    Result run(const std::vector<std::string>& arguments = {}) const
    {
        ChildOptions options;
        options.captureStdout = true;
        options.workingDirectory = cwd().string();
        options.unset = unset;
        ChildProcess child((bin() / "filtersetup").string(), arguments, environment, options);
        Result r;
        r.exitCode = child.wait(std::chrono::seconds(120));
        r.lines = child.lines();
        return r;
    }
    // The names in the plugin folder (none when it does not exist).
    std::set<std::string> folderEntries() const
    {
        // With the error code, a folder that cannot be opened gives an empty range instead of an
        // exception. The read-only case keeps the read bit, so there an empty set really means
        // that nothing was written.
        std::set<std::string> names;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(folder(), ec))
            names.insert(e.path().filename().string());
        return names;
    }

    fs::path root;
    std::vector<std::string> environment;
    // GStreamer prefers the names ending in _1_0 to the plain ones, so a value inherited from the
    // tester's shell would override the sandbox's registry and plugin path.
    std::vector<std::string> unset = {"GST_REGISTRY_1_0", "GST_PLUGIN_PATH_1_0", "GST_PLUGIN_SYSTEM_PATH",
                                      "GST_PLUGIN_SYSTEM_PATH_1_0"};
    // The set-up and the check of a case are separate lambdas without captures, so a value one
    // hands to the other has to travel in the sandbox.
    ino_t firstInode = 0; // a case's own note
};

// Looks for a part of a line, because some expected messages stop at an opening bracket and leave
// the reason after it unchecked.
bool anyLineHas(const std::vector<std::string>& lines, const std::string& text)
{
    for (const std::string& l : lines)
        if (l.find(text) != std::string::npos)
            return true;
    return false;
}

// What is at the installed name after the run.
enum class Left { Plugin, Nothing, OlderCopy, Directory };

// One row of the table, used in the order of its fields: setUp changes the sandbox, the program
// runs with the arguments, then the exit code, the message, the installed name and the extra check
// are compared. A null setUp or check is skipped.
struct Case {
    // Also decides on skipping: a name that contains "read-only" needs children that respect
    // permission bits.
    const char* name;
    std::function<void(Sandbox&)> setUp;
    std::vector<std::string> arguments;
    int exitCode;
    // A line that contains this; "{folder}", "{installed}", "{bin}" and "{root}" stand for the paths.
    std::string message;
    Left left;
    std::function<void(const Sandbox&)> check; // anything else the case shows
};

// Each key is searched again from the start until none is left, which ends because the inserted
// paths do not contain the key. "{installed}" becomes the root followed by
// /data/gstreamer-1.0/plugins/libgstusrc.so.
std::string expand(std::string text, const Sandbox& s)
{
    const std::pair<std::string, std::string> names[] = {{"{folder}", s.folder().string()},
                                                         {"{installed}", s.installed().string()},
                                                         {"{bin}", s.bin().string()},
                                                         {"{root}", s.root.string()}};
    for (const auto& [key, value] : names)
        for (size_t at; (at = text.find(key)) != std::string::npos;)
            text.replace(at, key.size(), value);
    return text;
}

// Not a loadable plugin, only recognisable bytes: finding them unchanged proves that the program
// did not write to that file.
const std::string olderCopy = "an older copy that must stay";

// In this table exit code 0 goes with an installation or the help text, 1 with no plugin to
// install, 3 with a destination that cannot be used, and 4 with a plugin that does not work or is
// not found after installing.
TEST(Filtersetup, SetUpsAndTheirOutcome)
{
    const Case cases[] = {
        {"good install", nullptr, {}, 0, "filtersetup: installed {installed}", Left::Plugin, nullptr},
        {"second run replaces the file in one step",
         [](Sandbox& s) {
             // A failed ASSERT in a lambda leaves only the lambda; the case itself still goes on
             // to its run and its comparisons.
             ASSERT_EQ(s.run().exitCode, 0);
             struct stat st {};
             ASSERT_EQ(::stat(s.installed().c_str(), &st), 0);
             s.firstInode = st.st_ino;
         },
         {}, 0, "filtersetup: installed {installed}", Left::Plugin,
         [](const Sandbox& s) {
             // The old file still exists while its replacement is written, so the two cannot share
             // an inode number. The same number after the run would mean the file was rewritten in
             // place, where a program loading it could see half of it.
             struct stat st {};
             ASSERT_EQ(::stat(s.installed().c_str(), &st), 0);
             EXPECT_NE(st.st_ino, s.firstInode) << "renamed over the old file, not rewritten in place";
         }},
        {"plugin missing beside the program", [](Sandbox& s) { fs::remove(s.bin() / "libgstusrc.so"); }, {}, 1,
         "filtersetup: no plugin to install: {bin}/libgstusrc.so: No such file or directory", Left::Nothing,
         [](const Sandbox& s) { EXPECT_FALSE(fs::exists(s.data() / "gstreamer-1.0")); }},
        {"read-only plugin folder",
         [](Sandbox& s) {
             fs::create_directories(s.folder());
             // Replaces all permission bits with read and search for the owner: the folder can be
             // entered and listed, but no file can be created in it.
             fs::permissions(s.folder(), fs::perms::owner_read | fs::perms::owner_exec);
         },
         {}, 3, "filtersetup: cannot write into {folder}: Permission denied", Left::Nothing, nullptr},
        {"truncated plugin, an older copy installed",
         [](Sandbox& s) {
             // Keeps the first 4096 bytes, so the file still begins like the real library but
             // lacks the rest. A refused plugin must not cost the user the copy already installed.
             const std::string whole = contents(s.bin() / "libgstusrc.so");
             write(s.bin() / "libgstusrc.so", whole.substr(0, 4096));
             fs::create_directories(s.folder());
             write(s.installed(), olderCopy);
         },
         {}, 4, "filtersetup: {bin}/libgstusrc.so is not a working plugin (", Left::OlderCopy, nullptr},
        {"plugin that is not a library", [](Sandbox& s) { write(s.bin() / "libgstusrc.so", "not a library\n"); },
         {}, 4, "is not a working plugin (", Left::Nothing, nullptr},
        {"GST_PLUGIN_SYSTEM_PATH set",
         [](Sandbox& s) {
             // Once this variable is set, GStreamer searches it in place of its default folders,
             // the per-user one included. The installation itself succeeds, hence exit code 4
             // together with Left::Plugin.
             fs::create_directories(s.root / "system");
             s.setVariable("GST_PLUGIN_SYSTEM_PATH", (s.root / "system").c_str());
         },
         {}, 4, "filtersetup: installed {installed}, but usrcsrc is not found: GST_PLUGIN_SYSTEM_PATH is set",
         Left::Plugin, nullptr},
        {"shadowing copy on GST_PLUGIN_PATH",
         [](Sandbox& s) {
             // GStreamer searches GST_PLUGIN_PATH before the per-user folder, so this copy wins
             // over the installed one. The program only notes that and still ends with 0.
             fs::create_directories(s.root / "shadow");
             fs::copy_file(s.bin() / "libgstusrc.so", s.root / "shadow" / "libgstusrc.so");
             s.setVariable("GST_PLUGIN_PATH", (s.root / "shadow").c_str());
         },
         {}, 0, "filtersetup: note: usrcsrc is found first in {root}/shadow/libgstusrc.so", Left::Plugin, nullptr},
        {"arguments are ignored", nullptr, {"--remove", "x"}, 0, "filtersetup: installed {installed}", Left::Plugin,
         nullptr},
        {"--help prints and installs nothing", nullptr, {"--help"}, 0, "Usage: filtersetup", Left::Nothing,
         [](const Sandbox& s) { EXPECT_FALSE(fs::exists(s.data() / "gstreamer-1.0")); }},
        {"installed: the plugin of its installation, none beside it",
         [](Sandbox& s) {
             // The macro has to be a relative path, since joining an absolute one would drop the
             // sandbox root. The plugin is moved, not copied, so none stays beside the program.
             fs::create_directories(s.root / ONDREL_INSTALL_PLUGIN_DIR);
             fs::rename(s.bin() / "libgstusrc.so", s.root / ONDREL_INSTALL_PLUGIN_DIR / "libgstusrc.so");
         },
         {}, 0, "filtersetup: installed {installed}", Left::Plugin, nullptr},
        {"no HOME and no XDG_DATA_HOME", [](Sandbox& s) {
             // Removing the entries is not enough, as the child would inherit the tester's own
             // values; a null value also puts the name on the unset list.
             s.setVariable("HOME", nullptr);
             s.setVariable("XDG_DATA_HOME", nullptr);
         },
         {}, 3, "filtersetup: no user plugin folder", Left::Nothing, nullptr},
        {"symbolic link at the installed name",
         [](Sandbox& s) {
             // The link points to a file outside the plugin folder. Writing through it would
             // change that file, while renaming over it replaces only the link.
             write(s.root / "elsewhere", olderCopy);
             fs::create_directories(s.folder());
             fs::create_symlink(s.root / "elsewhere", s.installed());
         },
         {}, 0, "filtersetup: installed {installed}", Left::Plugin,
         [](const Sandbox& s) { EXPECT_EQ(contents(s.root / "elsewhere"), olderCopy) << "the link's target is untouched"; }},
        {"directory at the installed name", [](Sandbox& s) { fs::create_directories(s.installed()); }, {}, 3,
         "filtersetup: {installed} is a directory", Left::Directory, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (std::string(c.name).find("read-only") != std::string::npos && !childrenRespectPermissions()) {
            std::fprintf(stderr, "skipped \"%s\": programs cannot be started without root's permission override\n", c.name);
            continue;
        }
        Sandbox s;
        ASSERT_FALSE(s.root.empty());
        if (c.setUp)
            c.setUp(s);
        const Sandbox::Result r = s.run(c.arguments);
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_TRUE(anyLineHas(r.lines, expand(c.message, s))) << "wanted: " << expand(c.message, s) << "\ngot:\n"
                                                                << ::testing::PrintToString(r.lines);
        switch (c.left) {
        case Left::Plugin:
            // symlink_status does not follow links, so a link left at the installed name fails
            // here even if its target is a good plugin.
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(s.installed())));
            // Compared with the built plugin and not with the copy in bin(), which a case may have
            // moved. EXPECT_TRUE around the comparison keeps a failure from printing both
            // binaries.
            EXPECT_TRUE(contents(s.installed()) == contents(USRC_PLUGIN_FILE));
            EXPECT_EQ(s.folderEntries(), std::set<std::string>{"libgstusrc.so"}) << "no staging file left";
            break;
        // Holds for a plugin folder that was never created as well as for an empty one.
        case Left::Nothing: EXPECT_TRUE(s.folderEntries().empty()); break;
        case Left::OlderCopy:
            EXPECT_EQ(contents(s.installed()), olderCopy);
            EXPECT_EQ(s.folderEntries(), std::set<std::string>{"libgstusrc.so"}) << "no staging file left";
            break;
        case Left::Directory: EXPECT_TRUE(fs::is_directory(s.installed())); break;
        }
        if (c.check)
            c.check(s);
    }
}

// A program started afterwards with the same environment, and no GST_PLUGIN_PATH, finds the element in the
// installed file.
TEST(Filtersetup, AFreshProcessFindsTheInstalledElement)
{
    Sandbox s;
    ASSERT_EQ(s.run().exitCode, 0);
    std::string inspect;
    for (const char* dir : {"/usr/bin", "/usr/local/bin", "/bin"})
        if (fs::exists(fs::path(dir) / "gst-inspect-1.0"))
            inspect = (fs::path(dir) / "gst-inspect-1.0").string();
    ASSERT_FALSE(inspect.empty()) << "gst-inspect-1.0 is not installed";
    ChildOptions options;
    options.captureStdout = true;
    options.workingDirectory = s.cwd().string();
    options.unset = s.unset;
    // A copy of the environment the installing run had, so the additions below reach only
    // gst-inspect-1.0. Together with the same unset list it makes the default per-user folder the
    // place where the element is found.
    std::vector<std::string> environment = s.environment;
#ifdef ONDREL_ASAN_RUNTIME
    // The installed plugin is built with the address sanitizer, gst-inspect-1.0 is not: it loads the plugin
    // with the sanitizer's runtime preloaded, and without a leak check of its own.
    environment.push_back("LD_PRELOAD=" ONDREL_ASAN_RUNTIME);
    environment.push_back("ASAN_OPTIONS=detect_leaks=0");
#endif
    ChildProcess child(inspect, {"usrcsrc"}, environment, options);
    EXPECT_EQ(child.wait(std::chrono::seconds(120)), 0);
    bool fromInstalled = false;
    // Exit code 0 alone would also be met by a copy installed on the machine. The name and the
    // path have to stand on the same line, the one where gst-inspect-1.0 tells which file the
    // element was loaded from.
    for (const std::string& line : child.lines())
        fromInstalled |= line.find("Filename") != std::string::npos && line.find(s.installed().string()) != std::string::npos;
    EXPECT_TRUE(fromInstalled) << ::testing::PrintToString(child.lines());
}

} // namespace
