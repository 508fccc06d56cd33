/*
 * Checks the reading of settings files with the lookup rules that Windows programs expect of an
 * ini file. Texts go through ProfileFile::FromText and files through ProfileFile::Load; both give
 * a ProfileFile whose ReadString returns the caller's default when the section or key is not
 * there. Load also records whether the file was read, missing or unreadable, and in the last two
 * cases lookups still give the default. The final tests read the configurations that the test
 * programs and the simulated board run with.
 */
#include "receiver/profile_reader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using ondrel::receiver::ProfileFile;

namespace {

struct Lookup {
    const char* name;
    std::string text;
    const char* section;
    const char* key;
    const char* expected; // nullptr: the default
};

} // namespace

TEST(ProfileReader, WindowsLookupRules)
{
    const std::string longValue(400, 'v');
    // Two literals need care: the text with a zero byte is built with its length, 12, because a
    // plain literal would end at the zero, and the one with \xE7 is split before "ais" because the
    // a would be read as another hex digit. The byte E7 is ç in Windows-1252 and comes back as
    // UTF-8. A line splits at its first equals sign, so "a = b = c" gives a the value "b = c", and
    // the first of two equal keys counts.
    const std::vector<Lookup> cases = {
        {"plain value", "[S]\na=1\n", "S", "a", "1"},
        {"missing key", "[S]\na=1\n", "S", "b", nullptr},
        {"missing section", "[S]\na=1\n", "T", "a", nullptr},
        {"key before any section", "a=1\n[S]\n", "S", "a", nullptr},
        {"case of section and key", "[buttons]\nVideo_Mode=3\n", "BUTTONS", "video_mode", "3"},
        {"blanks around section name", "[ Report ]\nx=1\n", "Report", "x", "1"},
        {"value trimmed", "[S]\n  a \t=   two words \t\n", "S", "a", "two words"},
        {"first duplicate wins", "[S]\na=1\na=2\n", "S", "a", "1"},
        {"first across repeated sections", "[S]\na=1\n[T]\n[S]\na=2\nb=3\n", "S", "a", "1"},
        {"key of a repeated section", "[S]\na=1\n[T]\n[S]\nb=3\n", "S", "b", "3"},
        {"no inline comment", "[S]\na = 1 ; x\n", "S", "a", "1 ; x"},
        {"hash inside a value", "[S]\na = #1 # 2\n", "S", "a", "#1 # 2"},
        {"semicolon in a section line", "[S] ; note\na=1\n", "S", "a", "1"},
        {"comment line", "[S]\n;a=5\n# a=6\na=7\n", "S", "a", "7"},
        {"colon is no separator", "[S]\nc: 3\n", "S", "c", nullptr},
        {"colon inside a key", "[S]\nc:d = 3\n", "S", "c:d", "3"},
        {"colon first in a key", "[S]\n:d = 3\n", "S", ":d", "3"},
        {"first equals sign splits", "[S]\na = b = c\n", "S", "a", "b = c"},
        {"indented line is no continuation", "[S]\na=1\n  b = 2\n", "S", "b", "2"},
        {"indented line keeps the value before", "[S]\na=1\n  b = 2\n", "S", "a", "1"},
        {"empty value is a value", "[S]\na=\n", "S", "a", ""},
        {"double quotes dropped", "[S]\na = \" x \"\n", "S", "a", " x "},
        {"single quotes dropped", "[S]\na='y'\n", "S", "a", "y"},
        {"one quote kept", "[S]\na=\"y\n", "S", "a", "\"y"},
        {"CRLF line ends", "[S]\r\na=1\r\nb=2\r\n", "S", "b", "2"},
        {"byte order mark", "\xEF\xBB\xBF[S]\na=1\n", "S", "a", "1"},
        {"Windows-1252 text", "[Language]\nLangue=Fran\xE7" "ais\n", "Language", "Langue", "Français"},
        {"UTF-8 text", "[Language]\nLangue=Français\n", "Language", "Langue", "Français"},
        {"control characters blank", std::string("[S]\na=x\x01y\0z\n", 12), "S", "a", "x y z"},
        {"line after a long line", "[S]\nlong=" + longValue + "\nb=2\n", "S", "b", "2"},
        {"no final line end", "[S]\na=1", "S", "a", "1"},
    };
    for (const Lookup& c : cases) {
        const ProfileFile profile = ProfileFile::FromText(c.text);
        EXPECT_EQ(profile.ReadString(c.section, c.key, "<default>"), c.expected ? c.expected : "<default>") << c.name;
        // Contains tells an empty value from a missing key: "a=" gives an empty text and true.
        EXPECT_EQ(profile.Contains(c.section, c.key), c.expected != nullptr) << c.name;
    }
}

TEST(ProfileReader, LongLinesAreReadWhole)
{
    const std::string longValue(5000, 'v');
    const std::string longSection(300, 's');
    const std::string longKey(300, 'k');
    const std::string text = "[S]\na=1\nlong=" + longValue + "\n[" + longSection + "]\na=2\n" + longKey + "=3\n";
    // The rows keep pointers into the three long strings, which must therefore outlive them.
    const std::vector<Lookup> cases = {
        {"long value", text, "S", "long", longValue.c_str()},
        {"key of a long section", text, longSection.c_str(), "a", "2"},
        {"long section keeps its keys", text, "S", "a", "1"},
        {"long key", text, longSection.c_str(), longKey.c_str(), "3"},
    };
    for (const Lookup& c : cases)
        EXPECT_EQ(ProfileFile::FromText(c.text).ReadString(c.section, c.key, "<default>"), c.expected) << c.name;
}

// A named pipe with no writer would hold a blocking open for good: it is refused at once.
TEST(ProfileReader, ANamedPipeIsRefusedWithoutWaiting)
{
    // The process id keeps two runs at the same time from sharing one pipe.
    const auto fifo = std::filesystem::temp_directory_path() / ("ondrel_profile_fifo_" + std::to_string(::getpid()));
    std::filesystem::remove(fifo);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::promise<ProfileFile> loaded;
    // Load runs on its own thread so that a blocked open leaves this one free to time out and
    // release it.
    std::thread reader([&] { loaded.set_value(ProfileFile::Load(fifo)); });
    std::future<ProfileFile> result = loaded.get_future();
    // A guard against a hang, not a bound: a read that returns at all has not waited for a writer.
    const bool inTime = result.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
    // Opening the write end lets a reader stuck in its open go on, and closing it gives that
    // reader an end of file. O_NONBLOCK makes this open fail at once if no reader is there, where
    // it would otherwise wait in turn.
    if (!inTime) // release the blocked reader so that the test can end
        ::close(::open(fifo.c_str(), O_WRONLY | O_NONBLOCK));
    // Joined before an ASSERT can return: destroying a thread that is still joinable ends the
    // whole program.
    reader.join();
    std::filesystem::remove(fifo);
    ASSERT_TRUE(inTime) << "the read waited for a writer";
    const ProfileFile profile = result.get();
    EXPECT_EQ(profile.source(), ProfileFile::Source::Unreadable);
    EXPECT_EQ(profile.error(), "not a regular file");
    EXPECT_EQ(profile.ReadString("S", "a", "d"), "d");
}

TEST(ProfileReader, FilesMissingUnreadableAndRead)
{
    const auto dir = std::filesystem::temp_directory_path() / "ondrel_profile_reader_test";
    std::filesystem::remove_all(dir);
    // A directory serves as the unreadable file: unlike a file with its permissions removed, it
    // cannot be read by root either.
    std::filesystem::create_directories(dir / "a_directory.ini");
    std::ofstream(dir / "good.ini") << "[S]\na=1\n";

    const ProfileFile missing = ProfileFile::Load(dir / "none.ini");
    EXPECT_EQ(missing.source(), ProfileFile::Source::Missing);
    EXPECT_EQ(missing.ReadString("S", "a", "d"), "d");

    const ProfileFile unreadable = ProfileFile::Load(dir / "a_directory.ini");
    EXPECT_EQ(unreadable.source(), ProfileFile::Source::Unreadable);
    EXPECT_FALSE(unreadable.error().empty());
    EXPECT_EQ(unreadable.ReadString("S", "a", "d"), "d");

    const ProfileFile good = ProfileFile::Load(dir / "good.ini");
    EXPECT_EQ(good.source(), ProfileFile::Source::File);
    EXPECT_EQ(good.ReadString("s", "A", "d"), "1");
    std::filesystem::remove_all(dir);
}

// A receiver window reads its [UDP] settings from the ondrelConfig.ini beside its program: the one the build
// places beside the test programs, and the simulated board's (beside the demo and the board's tests and
// benchmarks), keep the stream and the configuration messages' group on the loopback interface.
TEST(ProfileReader, TheTestsAndTheBoardsConfigurationsKeepTheNetworkOnThisMachine)
{
    const char* data = std::getenv("ONDREL_TEST_DATA");
    ASSERT_TRUE(data);
    // The link names the running program, so the file is found whatever the working directory.
    const std::filesystem::path here = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    for (const std::filesystem::path& path :
         {here / "ondrelConfig.ini", std::filesystem::path(data) / ".." / ".." / "sim" / "ondrelConfig.ini"}) {
        SCOPED_TRACE(path.string());
        const auto file = ProfileFile::Load(path);
        ASSERT_EQ(file.source(), ProfileFile::Source::File) << file.error();
        EXPECT_EQ(file.ReadString("UDP", "TS_AddrUDP", ""), "127.0.0.1");
        EXPECT_EQ(file.ReadString("UDP", "TS_LocalIP", ""), "127.0.0.1");
        EXPECT_EQ(file.ReadString("UDP", "Conf_AddrUDP", ""), "231.0.0.1");
    }
}

TEST(ProfileReader, TheSimulatedBoardsConfigurationFindsItsCarrierAndSendsToThisMachine)
{
    const char* data = std::getenv("ONDREL_TEST_DATA");
    ASSERT_TRUE(data);
    const auto file = ProfileFile::Load(std::filesystem::path(data) / ".." / ".." / "sim" / "ondrelConfig.ini");
    ASSERT_EQ(file.source(), ProfileFile::Source::File) << file.error();
    EXPECT_EQ(file.ReadString("modulation", "DVBmode", ""), "AUTO");
    // The switch is 0 by default, so the file has to turn the UDP output on itself.
    EXPECT_EQ(file.ReadString("buttons", "udp_switch", ""), "1");
    EXPECT_EQ(file.ReadString("UDP", "TS_AddrUDP", ""), "127.0.0.1");
    // The configuration messages' group is joined on the loopback interface only.
    EXPECT_EQ(file.ReadString("UDP", "TS_LocalIP", ""), "127.0.0.1");
}
