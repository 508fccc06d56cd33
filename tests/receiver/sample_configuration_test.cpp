// The sample configuration: every key the configuration read knows, with its default and a description,
// read back through the configuration file reader; and the copy the build writes for the installation.
#include "receiver/config_settings.h"
#include "receiver/profile_reader.h"
#include "receiver/sample_configuration.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace ondrel::testing {
namespace {

// Checks the sample configuration text against the key lists of the configuration read, in both
// directions: each listed key has one setting line, and no other setting line exists. The helper
// joins the main file's keys, the programme count, programme rows 1 to 6 and the UDP keys into one
// list. The tests then look at the raw text, at the same text parsed by ProfileFile, and at the
// file the build wrote.
std::vector<receiver::SettingKey> everyKey()
{
    std::vector<receiver::SettingKey> keys = receiver::MainFileKeys();
    keys.push_back(receiver::ProgramCountKey());
    for (int i = 1; i <= 6; ++i)
        for (const receiver::SettingKey& k : receiver::ProgramRowKeys(i))
            keys.push_back(k);
    for (const receiver::SettingKey& k : receiver::UdpKeys())
        keys.push_back(k);
    return keys;
}

TEST(SampleConfiguration, EveryKeyOnceWithItsDefaultAndWhatItDoes)
{
    const std::string sample = receiver::SampleConfiguration();
    // The setting lines by key (lower case), counted.
    std::map<std::string, int> lines;
    // Counted on the raw text, so a key written twice shows as 2. The name is everything before
    // the first '=', so a space before the '=' would count as part of it.
    std::istringstream in(sample);
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != ';' && line[0] != '[' && line.find('=') != std::string::npos)
            ++lines[receiver::AsciiLower(line.substr(0, line.find('=')))];

    const receiver::ProfileFile file = receiver::ProfileFile::FromText(sample);
    const std::vector<receiver::SettingKey> keys = everyKey();
    // Must come before the loop: lines[...] there inserts a missing key with count 0 and would
    // change the size. Key names must also differ across sections, ignoring case, since the map
    // holds no section.
    EXPECT_EQ(lines.size(), keys.size()) << "no setting line besides the keys the read knows";
    for (const receiver::SettingKey& k : keys) {
        SCOPED_TRACE(k.section + "/" + k.key);
        EXPECT_EQ(lines[receiver::AsciiLower(k.key)], 1);
        EXPECT_TRUE(file.Contains(k.section, k.key)) << "in its own section";
        EXPECT_EQ(file.ReadString(k.section, k.key, "(absent)"), k.defaultValue);
        EXPECT_FALSE(receiver::SampleDescription(k.key).empty());
        EXPECT_NE(sample.find("; " + std::string(receiver::SampleDescription(k.key)) + "\n"), std::string::npos)
            << "its description stands in the file";
    }
}

TEST(SampleConfiguration, EachSectionOnceAndTheFileEndsWithALineEnd)
{
    const std::string sample = receiver::SampleConfiguration();
    std::map<std::string, int> sections;
    std::istringstream in(sample);
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] == '[')
            ++sections[receiver::AsciiLower(line)];
    for (const auto& [section, count] : sections)
        EXPECT_EQ(count, 1) << section;
    // The loop above only sees sections that exist; this one must be present.
    EXPECT_EQ(sections.count("[pids]"), 1u) << "the main file's AutoPID and the programme list share it";
    // Stops here on an empty text, where back() would be undefined.
    ASSERT_FALSE(sample.empty());
    EXPECT_EQ(sample.back(), '\n');
}

TEST(SampleConfiguration, TheBuildsCopyForTheInstallationIsTheSample)
{
    // Binary mode keeps line ends as stored, so the comparison is byte for byte.
    std::ifstream in(ONDREL_SAMPLE_CONFIG, std::ios::binary);
    ASSERT_TRUE(in) << ONDREL_SAMPLE_CONFIG;
    const std::string copy{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_EQ(copy, receiver::SampleConfiguration());
}

} // namespace
} // namespace ondrel::testing
