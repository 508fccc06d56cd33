// The test bench program on the simulated two-chip board, as a user starts it.
#include "support/child_process.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using ondrel::testing::ChildProcess;
using ::testing::Contains;

TEST(BenchProgram, ScansTheTwoChipBoard)
{
    ChildProcess bench(RENDAXTEST_EXECUTABLE, {},
                       {"ONDREL_BRIDGE=sim", "ONDREL_SIM=" ONDREL_SCENARIO_DIR "/rendax_pro2_two_chips.ini",
                        "ONDREL_MESSAGES=stderr"});
    ASSERT_TRUE(bench.started());
    ASSERT_TRUE(bench.waitForLine(std::string(62, '=')));
    bench.stop(SIGTERM);
    const auto& log = bench.lines();
    EXPECT_THAT(log, Contains("we have found 4 device(s)"));
    EXPECT_THAT(log, Contains("For NIM I2C, we will use this device"));
    EXPECT_THAT(log, Contains("For External I2C, we will use this device"));
    EXPECT_THAT(log, Contains("USB driver version: 2.c.0"));
    EXPECT_THAT(log, ::testing::Not(Contains(::testing::HasSubstr("[message]"))));
}

// A scenario the simulated board cannot use ends the program at once with the reason, exit status 1.
TEST(BenchProgram, EndsWithTheReasonWhenTheScenarioIsRefused)
{
    const auto folder = std::filesystem::temp_directory_path();
    const auto badKey = folder / ("rendaxtest_bad_key_" + std::to_string(::getpid()) + ".ini");
    std::ofstream(badKey) << "[bridge0]\nunplug_at_sec = 3\n";
    struct Case {
        std::string scenario;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {(folder / "rendaxtest_no_such_scenario.ini").string(), "rendaxtest: scenario file: "},
        {badKey.string(), "unplug_at_sec"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scenario);
        ChildProcess bench(RENDAXTEST_EXECUTABLE, {}, {"ONDREL_BRIDGE=sim", "ONDREL_SIM=" + c.scenario, "ONDREL_MESSAGES=stderr"});
        ASSERT_TRUE(bench.started());
        EXPECT_EQ(bench.wait(), 1);
        EXPECT_THAT(bench.lines(), Contains(::testing::HasSubstr("rendaxtest: scenario file: ")));
        EXPECT_THAT(bench.lines(), Contains(::testing::HasSubstr(c.reason)));
    }
    std::filesystem::remove(badKey);
}
