// The installation: `cmake --install` of this build into a temporary DESTDIR, the files it puts where, then
// the installed programs run as a user of that system would run them: each in a home of its own (HOME and
// the XDG folders in the test's folder, GStreamer's registry there too), with GStreamer's own plugin folder
// as the system path and no GST_PLUGIN_PATH, so that the stream source plugin can come only from the
// installation. Every wait ends on the awaited line; the time bounds only guard against a hang.
#include "support/child_process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace ondrel::testing {
namespace {

namespace fs = std::filesystem;

const std::vector<std::string> Programs = {"filtersetup", "ondrel", "ondrelcheck", "rendaxtest"};

std::string contents(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every file and link below `root`, as paths relative to it.
std::set<std::string> filesBelow(const fs::path& root)
{
    std::set<std::string> names;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        if (!it->is_directory() || it->is_symlink())
            names.insert(it->path().lexically_relative(root).string());
    return names;
}

bool anyLineHas(const std::vector<std::string>& lines, const std::string& text)
{
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

// A temporary folder outside the build, removed at the end.
class Sandbox {
public:
    Sandbox()
    {
        std::string name = (fs::temp_directory_path() / "ondrel-install-XXXXXX").string();
        root = ::mkdtemp(name.data()) ? fs::path(name) : fs::path();
    }
    ~Sandbox()
    {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    fs::path root;
};

struct Outcome {
    int exitCode = -1;
    std::vector<std::string> lines;
};

Outcome runToEnd(const std::string& program, const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
             const ChildOptions& options, std::chrono::seconds bound = std::chrono::seconds(300))
{
    ChildProcess child(program, arguments, environment, options);
    Outcome r;
    r.exitCode = child.wait(bound);
    r.lines = child.lines();
    return r;
}

// `cmake --install` of this build with the given prefix into `destdir`.
Outcome install(const fs::path& destdir, const std::string& prefix, const fs::path& home)
{
    ChildOptions options;
    options.captureStdout = true;
    return runToEnd(CMAKE_COMMAND, {"--install", ONDREL_BUILD_DIR, "--prefix", prefix},
                    {"DESTDIR=" + destdir.string(), "HOME=" + home.string()}, options, std::chrono::seconds(600));
}

// `cmake --install` of this build with the given prefix, no DESTDIR, run under the given umask.
Outcome installUnderUmask(const std::string& prefix, const fs::path& home, const std::string& mask)
{
    ChildOptions options;
    options.captureStdout = true;
    options.unset = {"DESTDIR"};
    return runToEnd("/bin/sh", {"-c", "umask " + mask + " && exec \"$0\" \"$@\"", CMAKE_COMMAND, "--install", ONDREL_BUILD_DIR,
                                "--prefix", prefix},
                    {"HOME=" + home.string()}, options, std::chrono::seconds(600));
}

// The files `cmake --install` says it installed ("-- Installing: <file>", "-- Up-to-date: <file>").
std::vector<std::string> installedFiles(const std::vector<std::string>& lines)
{
    std::vector<std::string> files;
    for (const std::string& line : lines)
        for (const std::string said : {"-- Installing: ", "-- Up-to-date: "})
            if (line.starts_with(said))
                files.push_back(line.substr(said.size()));
    return files;
}

// The environment of a user of the installed system whose home is in `root`.
struct UserEnvironment {
    explicit UserEnvironment(const fs::path& root)
        : home(root / "home"), config(root / "xdg-config"), data(root / "xdg-data"), work(root / "work")
    {
        for (const fs::path& p : {home, config, data, work, root / "runtime", root / "cache"})
            fs::create_directories(p);
        fs::permissions(root / "runtime", fs::perms::owner_all, fs::perm_options::replace);
        variables = {"HOME=" + home.string(),
                     "XDG_CONFIG_HOME=" + config.string(),
                     "XDG_DATA_HOME=" + data.string(),
                     "XDG_CACHE_HOME=" + (root / "cache").string(),
                     "XDG_RUNTIME_DIR=" + (root / "runtime").string(),
                     "GST_REGISTRY=" + (root / "registry.bin").string(),
                     "GST_PLUGIN_SYSTEM_PATH=" ONDREL_GST_SYSTEM_PLUGINS,
                     "QT_QPA_PLATFORM=offscreen",
                     "ONDREL_AUDIO=none",
                     "ONDREL_MESSAGES=stderr",
                     "ONDREL_NETWORK=loopback"};
        options.captureStdout = true;
        options.workingDirectory = work.string();
        options.unset = {"GST_PLUGIN_PATH", "GST_PLUGIN_PATH_1_0", "GST_PLUGIN_SYSTEM_PATH_1_0", "GST_REGISTRY_1_0",
                         "XDG_CONFIG_DIRS", "XDG_DATA_DIRS", "ONDREL_SIM", "ONDREL_BRIDGE"};
    }
    fs::path home, config, data, work;
    std::vector<std::string> variables;
    ChildOptions options;
};

// A board whose one carrier the sample configuration's defaults receive: DVB-S, 250 kS/s on 1,255 MHz
// (frequency and symbol-rate preset 1), on a Rendax-Pro with its stream channel.
const char* const DvbsBoard = R"([device0]
description = Rendax_Pro_TS2 A
serial = RP2X0001A
bridge = 0
channel = A
[device1]
description = Rendax_Pro_TS2 B
serial = RP2X0001B
bridge = 0
channel = B
[carrier0]
bridge = 0
mode = dvbs
code_rate = 3/4
)";

// A decoder bin of the playback graph started: the demultiplexer found streams in what the source element
// gave it.
bool Decoding(const std::string& line)
{
    return line.find("<decodebin") != std::string::npos &&
           line.find("> completed state change to PLAYING") != std::string::npos;
}

// What the receiver's start-up says when it cannot build the playback graph.
bool NoGraph(const std::string& line)
{
    return line.find("DirectShow error") != std::string::npos || line.find("GStreamer:") != std::string::npos;
}

TEST(Install, TheInstalledReceiverRunsFromTheUsersFoldersAndFindsItsPlugin)
{
    Sandbox s;
    ASSERT_FALSE(s.root.empty());
    const fs::path destdir = s.root / "destdir";
    const Outcome installed = install(destdir, "/usr/local", s.root / "home");
    ASSERT_EQ(installed.exitCode, 0) << ::testing::PrintToString(installed.lines);

    // What the installation holds, and nothing else.
    const fs::path prefix = destdir / "usr" / "local";
    const std::string plugin = std::string("usr/local/") + ONDREL_INSTALL_PLUGIN_DIR + "/libgstusrc.so";
    std::set<std::string> expected = {plugin, "etc/udev/rules.d/60-rendax.rules", "usr/local/share/ondrel/ondrelConfig.ini"};
    for (const std::string& p : Programs)
        expected.insert("usr/local/bin/" + p);
    for (const std::string p : {"ondrel", "ondrelcheck", "rendaxtest"}) {
        expected.insert("usr/local/share/applications/" + p + ".desktop");
        expected.insert("usr/local/share/icons/hicolor/scalable/apps/" + p + ".svg");
    }
    const std::set<std::string> before = filesBelow(destdir);
    EXPECT_EQ(before, expected);
    EXPECT_EQ(contents(destdir / "etc/udev/rules.d/60-rendax.rules"), contents(ONDREL_SOURCE_DIR "/udev/60-rendax.rules"));
    for (const std::string& p : Programs) {
        struct stat st {};
        ASSERT_EQ(::stat((prefix / "bin" / p).c_str(), &st), 0) << p;
        EXPECT_TRUE(st.st_mode & S_IXOTH) << p << " runs for every user";
    }
    // Each desktop entry starts an installed program and shows an installed icon.
    for (const std::string p : {"ondrel", "ondrelcheck", "rendaxtest"}) {
        SCOPED_TRACE(p + ".desktop");
        const std::string entry = contents(prefix / "share/applications" / (p + ".desktop"));
        EXPECT_EQ(entry.rfind("[Desktop Entry]\n", 0), 0u);
        EXPECT_NE(entry.find("\nType=Application\n"), std::string::npos);
        EXPECT_NE(entry.find("\nExec=" + p + "\n"), std::string::npos);
        EXPECT_NE(entry.find("\nIcon=" + p + "\n"), std::string::npos);
        EXPECT_NE(entry.find("\nTerminal=false\n"), std::string::npos);
    }

    // The receiver, started by a user on the simulated board with a carrier its defaults receive.
    UserEnvironment user(s.root);
    std::ofstream(s.root / "board.ini") << DvbsBoard;
    std::vector<std::string> variables = user.variables;
    variables.push_back("ONDREL_BRIDGE=sim");
    variables.push_back("ONDREL_SIM=" + (s.root / "board.ini").string());
    variables.push_back("GST_DEBUG=GST_PLUGIN_LOADING:4,GST_STATES:4");
    variables.push_back("GST_DEBUG_NO_COLOR=1");
    ChildProcess receiver((prefix / "bin" / "ondrel").string(), {}, variables, user.options);
    ASSERT_TRUE(receiver.started());
    // The stream reaches the playback graph through the installed element: the carrier locks, the programme
    // is found and the demultiplexer hands its streams to the decoders (GStreamer's log of state changes).
    receiver.waitForLine([](const std::string& line) { return Decoding(line) || NoGraph(line); }, std::chrono::seconds(300));
    const int exitCode = receiver.stop(SIGTERM);
    const std::vector<std::string>& lines = receiver.lines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), Decoding)) << ::testing::PrintToString(lines);
    EXPECT_EQ(exitCode, 0) << "SIGTERM ends it cleanly";
    EXPECT_FALSE(std::any_of(lines.begin(), lines.end(), NoGraph)) << ::testing::PrintToString(lines);

    // Its configuration is the sample, made on this first start in the user's folder, and said so.
    const fs::path config = user.config / "ondrel" / "ondrelConfig.ini";
    EXPECT_TRUE(anyLineHas(lines, "Configuration created with the default settings: " + config.string()));
    EXPECT_EQ(contents(config), contents(prefix / "share/ondrel/ondrelConfig.ini"));
    EXPECT_TRUE(fs::is_directory(user.data / "ondrel")) << "the snapshots' folder";
    // Nothing was written beside the program or anywhere else in the installation.
    EXPECT_EQ(filesBelow(destdir), before);
    // GStreamer loaded the element from the installed file, as its own log of plugin loading says, and no
    // other copy.
    EXPECT_TRUE(anyLineHas(lines, "plugin \"" + (destdir / plugin).string() + "\" loaded")) << ::testing::PrintToString(lines);
    EXPECT_FALSE(anyLineHas(lines, std::string(ONDREL_BUILD_DIR) + "/gst-plugins"));

    // A second start finds its configuration and leaves it as the user left it.
    std::ofstream(config, std::ios::app) << "; the user's own line\n";
    const std::string edited = contents(config);
    ChildProcess again((prefix / "bin" / "ondrel").string(), {}, variables, user.options);
    again.waitForLine([](const std::string& line) { return Decoding(line) || NoGraph(line); }, std::chrono::seconds(300));
    EXPECT_TRUE(std::any_of(again.lines().begin(), again.lines().end(), Decoding)) << ::testing::PrintToString(again.lines());
    EXPECT_EQ(again.stop(SIGTERM), 0);
    EXPECT_FALSE(anyLineHas(again.lines(), "Configuration created"));
    EXPECT_EQ(contents(config), edited);

    // --help and --version of the four installed programs: printed before anything starts. A window or a
    // board would fail here: no display, and a scenario that cannot be read.
    std::vector<std::string> bare = {"HOME=" + user.home.string(), "XDG_CONFIG_HOME=" + user.config.string(),
                                     "XDG_DATA_HOME=" + user.data.string(), "QT_QPA_PLATFORM=xcb", "ONDREL_BRIDGE=sim",
                                     "ONDREL_SIM=" + (s.root / "no-such-board.ini").string()};
    ChildOptions quiet = user.options;
    quiet.unset.insert(quiet.unset.end(), {"DISPLAY", "WAYLAND_DISPLAY"});
    for (const std::string& p : Programs) {
        SCOPED_TRACE(p);
        const std::string program = (prefix / "bin" / p).string();
        const Outcome version = runToEnd(program, {"--version"}, bare, quiet);
        EXPECT_EQ(version.exitCode, 0);
        EXPECT_EQ(version.lines, std::vector<std::string>{p + " " + ONDREL_VERSION});
        const Outcome help = runToEnd(program, {"--help"}, bare, quiet);
        EXPECT_EQ(help.exitCode, 0);
        ASSERT_FALSE(help.lines.empty());
        EXPECT_EQ(help.lines[0], "Usage: " + p + (p == "ondrel" ? " [ondrelConfig<name>]" : ""));
    }
    EXPECT_TRUE(anyLineHas(runToEnd((prefix / "bin/ondrel").string(), {"--help"}, bare, quiet).lines,
                           "configuration  " + config.string()))
        << "the help names this user's configuration file";

    // filtersetup, installed without a plugin beside it, installs its installation's plugin for the user.
    std::vector<std::string> withUserFolder = user.variables;
    std::erase_if(withUserFolder, [](const std::string& v) { return v.starts_with("GST_PLUGIN_SYSTEM_PATH="); });
    ChildOptions scanning = user.options;
    scanning.unset.push_back("GST_PLUGIN_SYSTEM_PATH");
    const Outcome setup = runToEnd((prefix / "bin/filtersetup").string(), {"--ignored"}, withUserFolder, scanning);
    const fs::path userPlugin = user.data / "gstreamer-1.0/plugins/libgstusrc.so";
    EXPECT_EQ(setup.exitCode, 0) << ::testing::PrintToString(setup.lines);
    EXPECT_TRUE(anyLineHas(setup.lines, "filtersetup: installed " + userPlugin.string()));
    EXPECT_EQ(contents(userPlugin), contents(destdir / plugin));
}

TEST(Install, SystemAndHomePrefixesPutThePluginAndTheRuleWhereTheSystemReadsThem)
{
    Sandbox s;
    ASSERT_FALSE(s.root.empty());
    const fs::path home = s.root / "home" / "u";
    fs::create_directories(home);
    {
        SCOPED_TRACE("prefix /usr");
        const fs::path destdir = s.root / "system";
        const Outcome r = install(destdir, "/usr", home);
        ASSERT_EQ(r.exitCode, 0) << ::testing::PrintToString(r.lines);
        EXPECT_TRUE(fs::is_regular_file(destdir / fs::path(ONDREL_GST_SYSTEM_PLUGINS).relative_path() / "libgstusrc.so"))
            << "in GStreamer's own plugin folder, which every program scans";
        EXPECT_TRUE(fs::is_regular_file(destdir / "usr/lib/udev/rules.d/60-rendax.rules"));
        EXPECT_FALSE(fs::exists(destdir / "etc"));
    }
    {
        SCOPED_TRACE("a prefix in the installing user's home");
        const fs::path destdir = s.root / "user";
        const Outcome r = install(destdir, (home / ".local").string(), home);
        ASSERT_EQ(r.exitCode, 0) << ::testing::PrintToString(r.lines);
        const fs::path prefix = destdir / home.relative_path() / ".local";
        EXPECT_TRUE(fs::is_regular_file(prefix / "bin/ondrel"));
        EXPECT_TRUE(fs::is_regular_file(prefix / "share/ondrel/60-rendax.rules")) << "no root: kept for the administrator";
        EXPECT_TRUE(anyLineHas(r.lines, "sudo cp " + (home / ".local/share/ondrel/60-rendax.rules").string()))
            << ::testing::PrintToString(r.lines);
        EXPECT_FALSE(fs::exists(destdir / "etc"));
    }
    {
        SCOPED_TRACE("a package build (DESTDIR) for a prefix of its own");
        const fs::path destdir = s.root / "package";
        const Outcome r = install(destdir, "/opt/ondrel", home);
        ASSERT_EQ(r.exitCode, 0) << ::testing::PrintToString(r.lines);
        EXPECT_TRUE(fs::is_regular_file(destdir / "opt/ondrel/bin/ondrel"));
        EXPECT_TRUE(fs::is_regular_file(destdir / "etc/udev/rules.d/60-rendax.rules"));
        EXPECT_FALSE(fs::exists(destdir / "opt/ondrel/share/ondrel/60-rendax.rules"));
    }
}

// The program `pid` has loaded a stream source plugin, or said that it has no playback graph.
std::function<bool(const std::string&)> GraphBuiltOrFailed(pid_t pid)
{
    return [id = " " + std::to_string(pid) + " "](const std::string& line) {
        return (line.find(id) != std::string::npos && line.find("libgstusrc.so\" loaded") != std::string::npos) ||
               NoGraph(line);
    };
}

TEST(Install, TheProgramsUseTheirOwnPluginAndRefuseOneOfAnotherInterface)
{
    Sandbox s;
    ASSERT_FALSE(s.root.empty());
    const fs::path destdir = s.root / "destdir";
    const Outcome installed = install(destdir, "/usr/local", s.root / "home");
    ASSERT_EQ(installed.exitCode, 0) << ::testing::PrintToString(installed.lines);
    const fs::path prefix = destdir / "usr" / "local";
    const fs::path own = prefix / ONDREL_INSTALL_PLUGIN_DIR / "libgstusrc.so";

    // A user whose plugin folder holds a copy of another interface version, as filtersetup of an older build
    // left it; GStreamer scans that folder (no system path set) before any folder a program adds.
    UserEnvironment user(s.root);
    const fs::path stale = user.data / "gstreamer-1.0/plugins/libgstusrc.so";
    fs::create_directories(stale.parent_path());
    fs::copy_file(OTHER_INTERFACE_PLUGIN, stale);
    std::ofstream(s.root / "board.ini") << DvbsBoard;
    std::vector<std::string> variables = user.variables;
    std::erase_if(variables, [](const std::string& v) { return v.starts_with("GST_PLUGIN_SYSTEM_PATH="); });
    variables.push_back("ONDREL_BRIDGE=sim");
    variables.push_back("ONDREL_SIM=" + (s.root / "board.ini").string());
    variables.push_back("GST_DEBUG=GST_PLUGIN_LOADING:4");
    variables.push_back("GST_DEBUG_NO_COLOR=1");
    ChildOptions options = user.options;
    options.unset.push_back("GST_PLUGIN_SYSTEM_PATH");
    // GStreamer's log of a plugin loaded into the program itself (its plugin scanner, a process of its own
    // that loads each new file to read what it holds, logs into the same stream under its own id).
    const auto loadedBy = [](const ChildProcess& program, const fs::path& file) {
        const std::string said = "plugin \"" + file.string() + "\" loaded";
        const std::string id = " " + std::to_string(program.pid()) + " ";
        return std::any_of(program.lines().begin(), program.lines().end(), [&](const std::string& l) {
            return l.find(said) != std::string::npos && l.find(id) != std::string::npos;
        });
    };
    const auto refusals = [&](const std::vector<std::string>& lines) {
        return std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
            return l.find("Stream source plugin " + stale.string() + " refused: its interface is version 1, this program's is version ") !=
                       std::string::npos &&
                   l.find("Run filtersetup again") != std::string::npos;
        });
    };

    {
        SCOPED_TRACE("its own plugin beside the user's copy");
        ChildProcess receiver((prefix / "bin/ondrel").string(), {}, variables, options);
        ASSERT_TRUE(receiver.started());
        receiver.waitForLine(GraphBuiltOrFailed(receiver.pid()), std::chrono::seconds(300));
        EXPECT_EQ(receiver.stop(SIGTERM), 0);
        const std::vector<std::string>& lines = receiver.lines();
        EXPECT_TRUE(loadedBy(receiver, own)) << ::testing::PrintToString(lines);
        EXPECT_FALSE(loadedBy(receiver, stale));
        EXPECT_FALSE(anyLineHas(lines, "DirectShow error")) << ::testing::PrintToString(lines);
        EXPECT_EQ(refusals(lines), 0);
    }

    const fs::path aside = s.root / "aside.so";
    fs::rename(own, aside);
    {
        SCOPED_TRACE("the user's copy alone");
        ChildProcess receiver((prefix / "bin/ondrel").string(), {}, variables, options);
        ASSERT_TRUE(receiver.started());
        receiver.waitForLine(GraphBuiltOrFailed(receiver.pid()), std::chrono::seconds(300));
        EXPECT_EQ(receiver.stop(SIGTERM), 0);
        const std::vector<std::string>& lines = receiver.lines();
        EXPECT_EQ(refusals(lines), 1) << ::testing::PrintToString(lines);
        EXPECT_FALSE(loadedBy(receiver, stale)) << "refused before it is loaded";
        EXPECT_TRUE(anyLineHas(lines, "DirectShow error")) << ::testing::PrintToString(lines);

        ChildProcess checker((prefix / "bin/ondrelcheck").string(), {}, variables, options);
        ASSERT_TRUE(checker.started());
        checker.waitForLine("Stream source plugin ", std::chrono::seconds(120));
        EXPECT_EQ(checker.stop(SIGTERM), 0);
        EXPECT_EQ(refusals(checker.lines()), 1) << ::testing::PrintToString(checker.lines());
        EXPECT_FALSE(loadedBy(checker, stale));
    }
    fs::rename(aside, own);

    // filtersetup replaces the stale copy with its installation's plugin.
    const Outcome setup = runToEnd((prefix / "bin/filtersetup").string(), {}, variables, options);
    EXPECT_EQ(setup.exitCode, 0) << ::testing::PrintToString(setup.lines);
    EXPECT_EQ(contents(stale), contents(own));
}

TEST(Install, APrefixOfOnesOwnGetsEverythingAndNothingOutsideItWithFoldersReadableByAll)
{
    // A prefix outside /usr, /usr/local and the installing user's home, with no DESTDIR: as for /opt/ondrel
    // or a scratch folder. Under umask 000, which would leave new folders writable by every user.
    Sandbox s;
    ASSERT_FALSE(s.root.empty());
    const fs::path home = s.root / "home";
    fs::create_directories(home);
    const fs::path prefix = s.root / "opt" / "ondrel";
    const Outcome r = installUnderUmask(prefix.string(), home, "000");
    ASSERT_EQ(r.exitCode, 0) << ::testing::PrintToString(r.lines);

    const std::vector<std::string> files = installedFiles(r.lines);
    EXPECT_GE(files.size(), 12u) << ::testing::PrintToString(r.lines);
    for (const std::string& f : files)
        EXPECT_EQ(fs::path(f).lexically_relative(prefix).string().rfind("..", 0), std::string::npos)
            << f << " lies outside the prefix " << prefix;
    const fs::path rule = prefix / "share/ondrel/60-rendax.rules";
    EXPECT_TRUE(fs::is_regular_file(rule)) << "kept below the prefix for the administrator";
    EXPECT_NE(std::find(files.begin(), files.end(), rule.string()), files.end());
    EXPECT_TRUE(anyLineHas(r.lines, "sudo cp " + rule.string() + " /etc/udev/rules.d/")) << ::testing::PrintToString(r.lines);
    EXPECT_TRUE(fs::is_regular_file(prefix / ONDREL_INSTALL_PLUGIN_DIR / "libgstusrc.so"));

    // Every folder the installation made, the prefix itself among them, is rwxr-xr-x; no file is writable
    // by others.
    std::error_code ec;
    EXPECT_EQ(fs::status(prefix).permissions(), fs::perms(0755)) << prefix;
    for (auto it = fs::recursive_directory_iterator(prefix, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        const fs::perms p = it->symlink_status().permissions();
        if (it->is_directory()) {
            EXPECT_EQ(p, fs::perms(0755)) << it->path();
        } else if (!it->is_symlink()) {
            EXPECT_EQ(p & (fs::perms::group_write | fs::perms::others_write), fs::perms::none) << it->path();
        }
    }
    EXPECT_FALSE(ec) << ec.message();
}

} // namespace
} // namespace ondrel::testing
