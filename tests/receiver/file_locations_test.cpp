// Where the programs find their configuration and put their snapshots: the choice on given facts (a table),
// and the first start of an installed receiver, which makes its folders and its configuration file.
#include "receiver/file_locations.h"
#include "receiver/sample_configuration.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace ondrel::testing {
namespace {

namespace fs = std::filesystem;
using receiver::FilePlace;

// An empty optional, used in the table for a variable the environment does not hold. It is
// distinct from "", which stands for a variable that is set but empty.
std::optional<std::string> unset;

// One row of the table: first the facts given to the choice, then the expected result from `place`
// on. The rows are filled by position, so a field added or moved here shifts every row.
struct LocationCase {
    const char* name;
    const char* program;
    const char* build;
    bool configBeside;
    std::optional<std::string> xdgConfigHome, xdgDataHome, home;
    FilePlace place;
    const char* configDirectory; // as given: the program's folder when the files stay there
    const char* dataDirectory;
    // Says only whether a message is expected, not its wording. It is true in the two rows where
    // no usable base folder exists for both kinds of file.
    bool problem;
};

TEST(FileLocations, TheChoiceOnItsFacts)
{
    // The near misses matter most. "/src/build-other/app" begins with the characters of
    // "/src/build" but is not inside it, so the match must be on whole path components;
    // "/src/build/" must still match, and an empty build folder must match nothing. With only
    // "/x/c" set and no HOME, the configuration would have a place but the data would not, so both
    // stay in "/usr/bin" and a problem is reported.
    const LocationCase cases[] = {
        {"the build's receiver", "/src/build/app", "/src/build", false, unset, unset, "/home/u",
         FilePlace::ProgramFolder, "/src/build/app", "/src/build/app", false},
        {"a test program of the build", "/src/build/tests/simboard", "/src/build", false, unset, unset, "/home/u",
         FilePlace::ProgramFolder, "/src/build/tests/simboard", "/src/build/tests/simboard", false},
        {"a folder of its own", "/home/u/portable", "/src/build", true, "/home/u/.cfg", unset, "/home/u",
         FilePlace::ProgramFolder, "/home/u/portable", "/home/u/portable", false},
        {"installed, nothing set but HOME", "/usr/local/bin", "/src/build", false, unset, unset, "/home/u",
         FilePlace::UserFolders, "/home/u/.config/ondrel", "/home/u/.local/share/ondrel", false},
        {"installed, the XDG folders set", "/usr/bin", "/src/build", false, "/x/config", "/x/data/", "/home/u",
         FilePlace::UserFolders, "/x/config/ondrel", "/x/data/ondrel", false},
        {"installed, relative and empty XDG values are ignored", "/usr/bin", "/src/build", false, "relative", "",
         "/home/u", FilePlace::UserFolders, "/home/u/.config/ondrel", "/home/u/.local/share/ondrel", false},
        {"installed, the XDG folders without HOME", "/usr/bin", "/src/build", false, "/x/c", "/x/d", unset,
         FilePlace::UserFolders, "/x/c/ondrel", "/x/d/ondrel", false},
        {"installed, no HOME and one XDG folder", "/usr/bin", "/src/build", false, "/x/c", unset, unset,
         FilePlace::ProgramFolder, "/usr/bin", "/usr/bin", true},
        {"installed, a relative HOME", "/usr/bin", "/src/build", false, unset, unset, "home/u",
         FilePlace::ProgramFolder, "/usr/bin", "/usr/bin", true},
        {"a folder beside the build is not in it", "/src/build-other/app", "/src/build", false, unset, unset,
         "/home/u", FilePlace::UserFolders, "/home/u/.config/ondrel", "/home/u/.local/share/ondrel", false},
        {"an installation inside the build folder's parent", "/src/bin", "/src/build", false, unset, unset, "/h",
         FilePlace::UserFolders, "/h/.config/ondrel", "/h/.local/share/ondrel", false},
        {"a build with no known folder", "/src/build/app", "", false, unset, unset, "/h", FilePlace::UserFolders,
         "/h/.config/ondrel", "/h/.local/share/ondrel", false},
        {"the build's folder written with a trailing slash", "/src/build/app", "/src/build/", false, unset, unset,
         "/h", FilePlace::ProgramFolder, "/src/build/app", "/src/build/app", false},
    };
    for (const LocationCase& c : cases) {
        SCOPED_TRACE(c.name);
        receiver::FileLocationFacts facts;
        facts.programDirectory = c.program;
        facts.buildDirectory = c.build;
        facts.configBesideProgram = c.configBeside;
        facts.xdgConfigHome = c.xdgConfigHome;
        facts.xdgDataHome = c.xdgDataHome;
        facts.home = c.home;
        const receiver::FileLocations at = receiver::ChooseFileLocations(facts);
        EXPECT_EQ(at.place, c.place);
        // Paths compare component by component, so a doubled separator makes no difference but a
        // trailing one does: "/x/data/" has to come out as "/x/data/ondrel", with no slash at its
        // end.
        EXPECT_EQ(at.configDirectory, fs::path(c.configDirectory));
        EXPECT_EQ(at.dataDirectory, fs::path(c.dataDirectory));
        EXPECT_EQ(!at.problem.empty(), c.problem) << at.problem;
    }
}

// A temporary folder for one test, removed with all it holds when the object goes out of scope.
class Folder {
public:
    Folder()
    {
        // mkdtemp overwrites the six X characters in place, so it needs a writable buffer, and
        // `name` holds the real folder only after the call. If it fails, the path stays empty.
        std::string name = (fs::temp_directory_path() / "file-locations-XXXXXX").string();
        root_ = ::mkdtemp(name.data()) ? fs::path(name) : fs::path();
    }
    ~Folder()
    {
        std::error_code ec;
        // Removing entries needs write and search permission on the folder that holds them, so the
        // owner's rights are added first. Links are skipped because changing permissions through
        // one would alter a folder outside this tree.
        for (const auto& e : fs::recursive_directory_iterator(root_, ec))
            if (e.is_directory() && !e.is_symlink())
                fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(root_, ec);
    }
    const fs::path& path() const { return root_; }

private:
    fs::path root_;
};

// Returns the bytes unchanged. A file that is missing or cannot be opened gives an empty string,
// so comparing with a non-empty text also shows that the file exists.
std::string contents(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Builds the locations as paths only. Neither the folders nor their parents "config" and "data"
// exist yet, so the code under test has to make both levels.
receiver::FileLocations userFolders(const fs::path& root)
{
    receiver::FileLocations at;
    at.place = FilePlace::UserFolders;
    at.configDirectory = root / "config" / "ondrel";
    at.dataDirectory = root / "data" / "ondrel";
    return at;
}

// Lists names one level deep, in no defined order, so the tests compare it with one name at most.
// A folder that cannot be opened also gives an empty list.
std::vector<std::string> entries(const fs::path& folder)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec))
        names.push_back(e.path().filename().string());
    return names;
}

TEST(FileLocations, TheFirstStartWritesTheSampleAndMakesTheDataFolder)
{
    const Folder f;
    const receiver::FileLocations at = userFolders(f.path());
    const std::vector<std::string> lines = receiver::PrepareUserFolders(at);
    const fs::path config = at.configDirectory / "ondrelConfig.ini";
    // Comparing the whole vector also proves that this is the only line reported.
    EXPECT_EQ(lines, std::vector<std::string>{"Configuration created with the default settings: " + config.string()});
    EXPECT_EQ(contents(config), receiver::SampleConfiguration());
    EXPECT_EQ(entries(at.configDirectory), std::vector<std::string>{"ondrelConfig.ini"}) << "no staging file left";
    struct stat st {};
    ASSERT_EQ(::stat(config.c_str(), &st), 0);
    // The mask drops the file type bits from st_mode, leaving the permissions: the owner writes,
    // everyone reads.
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    EXPECT_TRUE(fs::is_directory(at.dataDirectory));

    // Later starts leave the user's file as it is, and say nothing.
    std::ofstream(config, std::ios::trunc) << "[modulation]\nDVBmode=AUTO\n";
    // The text now differs from the sample, so a second call that wrote the sample again would
    // show in the next comparison.
    EXPECT_TRUE(receiver::PrepareUserFolders(at).empty());
    EXPECT_EQ(contents(config), "[modulation]\nDVBmode=AUTO\n");
}

TEST(FileLocations, FoldersThatCannotBeMadeAreSaidAndNothingElseIsTouched)
{
    {
        SCOPED_TRACE("a file where the configuration folder goes");
        const Folder f;
        const receiver::FileLocations at = userFolders(f.path());
        // Only the parent is made, which leaves the configuration folder's own path free for the
        // plain file that blocks it.
        fs::create_directories(at.configDirectory.parent_path());
        std::ofstream(at.configDirectory) << "a file";
        const std::vector<std::string> lines = receiver::PrepareUserFolders(at);
        ASSERT_EQ(lines.size(), 1u);
        // rfind with position 0 can match only at the start, so this is a prefix test. The reason
        // after the colon is left open.
        EXPECT_EQ(lines[0].rfind("cannot create the folder " + at.configDirectory.string() + ": ", 0), 0u) << lines[0];
        EXPECT_EQ(contents(at.configDirectory), "a file");
        EXPECT_TRUE(fs::is_directory(at.dataDirectory)) << "the data folder is made all the same";
    }
    {
        SCOPED_TRACE("a folder where the configuration file goes");
        const Folder f;
        const receiver::FileLocations at = userFolders(f.path());
        // Makes a folder that bears the configuration file's name: whatever its type, an existing
        // entry must stop the sample from being written.
        fs::create_directories(at.configDirectory / "ondrelConfig.ini");
        EXPECT_TRUE(receiver::PrepareUserFolders(at).empty()) << "something stands there: it is the user's";
        EXPECT_EQ(entries(at.configDirectory), std::vector<std::string>{"ondrelConfig.ini"});
    }
}

TEST(FileLocations, AConfigurationFolderThatCannotBeWrittenIsSaid)
{
    // A folder no one can create files in, root included.
    const fs::path unwritable = "/proc/self";
    ASSERT_TRUE(fs::is_directory(unwritable));
    const Folder f;
    receiver::FileLocations at = userFolders(f.path());
    // This folder already exists, so making it is not what fails; writing the file is, hence
    // "cannot write in" rather than "cannot create the folder". The data folder stays in the
    // temporary folder and must still be made.
    at.configDirectory = unwritable;
    const std::vector<std::string> lines = receiver::PrepareUserFolders(at);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("cannot write in /proc/self: ", 0), 0u) << lines[0];
    EXPECT_TRUE(fs::is_directory(at.dataDirectory));
}

TEST(FileLocations, AProgramThatKeepsItsFilesBesideItselfMakesNothing)
{
    const Folder f;
    receiver::FileLocations at;
    // Both locations point at an existing empty folder, so anything created by mistake would
    // appear in the listing at the end.
    at.configDirectory = at.dataDirectory = f.path();
    EXPECT_TRUE(receiver::PrepareUserFolders(at).empty());
    at.problem = "HOME is not set";
    // A problem found while choosing the locations is handed on as the only line, and still
    // nothing is created.
    EXPECT_EQ(receiver::PrepareUserFolders(at), std::vector<std::string>{"HOME is not set"});
    EXPECT_TRUE(entries(f.path()).empty());
}

TEST(FileLocations, TheInstallationsPluginFolderLiesBesideTheProgramsFolder)
{
    // Here the folder is worked out from the path alone: "/opt/x/bin" gives its parent "/opt/x"
    // joined with the plugin folder.
    const fs::path folder = receiver::InstalledPluginFolder("/opt/x/bin");
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder, fs::path("/opt/x") / ONDREL_INSTALL_PLUGIN_DIR);

    // Found only where it is; an installed program never looks at the build's plugin folder.
    const Folder f;
    fs::create_directories(f.path() / "bin");
    receiver::FileLocations installed;
    installed.place = FilePlace::UserFolders;
    // The program's folder exists but the plugin folder does not, so the answer is an empty path.
    // Creating the plugin folder is the only change before the next call.
    EXPECT_EQ(receiver::PluginFolder(installed, f.path() / "bin"), fs::path());
    fs::create_directories(f.path() / ONDREL_INSTALL_PLUGIN_DIR);
    // Path equality does not resolve "." or "..", so the expected path is put in normal form
    // before it is compared.
    EXPECT_EQ(receiver::PluginFolder(installed, f.path() / "bin"), (f.path() / ONDREL_INSTALL_PLUGIN_DIR).lexically_normal());
}

} // namespace
} // namespace ondrel::testing
