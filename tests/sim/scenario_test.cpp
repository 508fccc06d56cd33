#include "sim/scenario.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace ondrel::sim;

namespace {

std::string writeTemp(const std::string& name, const std::string& text)
{
    const auto path = std::filesystem::temp_directory_path() / name;
    std::ofstream(path) << text;
    return path.string();
}

} // namespace

TEST(SimScenario, LoadsDevicesBridgesAndLibrary)
{
    const auto path = writeTemp("ondrel_scenario_ok.ini", R"([library]
version = 0x030216
driver_version_fails = 1
[device0]
description = Rendax B
serial = AB12B
bridge = 0
channel = B
[device1]
description = Some other FTDI device
serial = FT0001
[device2]
description = Rendax A
serial = AB12A
bridge = 0
held = 1
[bridge0]
eeprom_user_area = 01 02 ff
ts_file = stream.ts
ts_rate = 0
unplug_at_ms = 1500
)");
    Scenario s;
    std::string error;
    ASSERT_TRUE(loadScenario(path, s, error)) << error;
    EXPECT_EQ(s.libraryVersion, 0x030216u);
    EXPECT_TRUE(s.driverVersionFails);
    ASSERT_EQ(s.devices.size(), 3u);
    EXPECT_EQ(s.devices[0].channel, 'B');
    EXPECT_EQ(s.devices[1].bridge, -1);
    EXPECT_TRUE(s.devices[2].heldElsewhere);
    ASSERT_EQ(s.bridges.size(), 1u);
    EXPECT_EQ(s.bridges[0].eepromUserArea, (std::vector<uint8_t>{1, 2, 0xFF}));
    EXPECT_EQ(s.bridges[0].tsFile, (std::filesystem::temp_directory_path() / "stream.ts").string());
    EXPECT_EQ(s.bridges[0].tsByteRate, 0u);
    EXPECT_EQ(s.bridges[0].unplugAtMicros, 1'500'000);
}

TEST(SimScenario, RefusesWhatItDoesNotUnderstand)
{
    const std::vector<std::string> bad = {
        "[device0]\nchannel = C\n",
        "[device0]\nheld = yes\n",
        "[device1]\ndescription = x\n", // numbering gap
        "[bridge0]\neeprom_user_area = 0g\n",
        "[elsewhere]\nx = 1\n",
        "[library]\ncolour = 1\n",
    };
    for (size_t i = 0; i < bad.size(); ++i) {
        Scenario s;
        std::string error;
        EXPECT_FALSE(loadScenario(writeTemp("ondrel_scenario_bad.ini", bad[i]), s, error)) << bad[i];
        EXPECT_FALSE(error.empty());
    }
    Scenario s;
    std::string error;
    EXPECT_FALSE(loadScenario("/nonexistent/ondrel.ini", s, error));
}
