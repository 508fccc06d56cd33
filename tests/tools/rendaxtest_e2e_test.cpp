// The test bench program on the simulated two-chip board, as a user starts it.
#include "support/child_process.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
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

// A signal runs the Quit button's exit steps (the channels the scan left open are closed, each once) and
// ends the program with status 0; also while a message box of the scan waits (a driver too old), which the
// signal closes. A program that held on would be killed after the stop's limit and give -1.
TEST(BenchProgram, ASignalRunsTheQuitStepsAndEndsWithStatusZero)
{
    const auto scenario = std::filesystem::temp_directory_path() /
                          ("rendaxtest_old_driver_" + std::to_string(::getpid()) + ".ini");
    std::ofstream(scenario) << "[library]\ndriver_version = 0x010B00\n"
                               "[device0]\ndescription = Rendax A\nserial = AB12A\nbridge = 0\nchannel = A\n"
                               "[device1]\ndescription = Rendax B\nserial = AB12B\nbridge = 0\nchannel = B\n";
    struct Case {
        const char* what;
        int signal;
        std::string scenario;
        const char* waitFor;
    };
    const std::vector<Case> cases = {
        {"two chips, SIGTERM", SIGTERM, ONDREL_SCENARIO_DIR "/rendax_pro2_two_chips.ini", "======"},
        {"two chips, SIGINT", SIGINT, ONDREL_SCENARIO_DIR "/rendax_pro2_two_chips.ini", "======"},
        {"two chips, SIGHUP", SIGHUP, ONDREL_SCENARIO_DIR "/rendax_pro2_two_chips.ini", "======"},
        {"a box open, SIGTERM", SIGTERM, scenario.string(), "[message] FTDI USB driver too old!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ChildProcess bench(RENDAXTEST_EXECUTABLE, {}, {"ONDREL_BRIDGE=sim", "ONDREL_SIM=" + c.scenario},
                           {false, {}, {"ONDREL_MESSAGES"}});
        ASSERT_TRUE(bench.started());
        ASSERT_TRUE(bench.waitForLine(c.waitFor));
        EXPECT_EQ(bench.stop(c.signal), 0);
        EXPECT_EQ(std::count(bench.lines().begin(), bench.lines().end(), "FT2232H  NIM I2C is closed"), 1);
    }
    std::filesystem::remove(scenario);
}

// A signal during the start-up's scan of the devices, at 1 ms and at 20 ms a USB round trip: the Quit's exit
// steps run and the program ends with status 0 (one killed after the stop's limit would give -1).
TEST(BenchProgram, ASignalDuringTheScanEndsItAtEitherRoundTrip)
{
    for (const int roundTrip : {1'000, 20'000}) {
        SCOPED_TRACE(roundTrip);
        const auto scenario = std::filesystem::temp_directory_path() /
                              ("rendaxtest_round_trip_" + std::to_string(::getpid()) + ".ini");
        {
            // The two-chip board, each bridge's section given the round trip.
            std::ifstream board(ONDREL_SCENARIO_DIR "/rendax_pro2_two_chips.ini");
            std::ofstream out(scenario);
            for (std::string line; std::getline(board, line);) {
                out << line << "\n";
                if (line.starts_with("[bridge"))
                    out << "usb_round_trip_us = " << roundTrip << "\n";
            }
        }
        ChildProcess bench(RENDAXTEST_EXECUTABLE, {}, {"ONDREL_BRIDGE=sim", "ONDREL_SIM=" + scenario.string()},
                           {false, {}, {"ONDREL_MESSAGES"}});
        ASSERT_TRUE(bench.started());
        ASSERT_TRUE(bench.waitForLine("we have found 4 device(s)"));
        EXPECT_EQ(bench.stop(SIGTERM), 0);
        EXPECT_LE(std::count(bench.lines().begin(), bench.lines().end(), "FT2232H  NIM I2C is closed"), 1);
        std::filesystem::remove(scenario);
    }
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
