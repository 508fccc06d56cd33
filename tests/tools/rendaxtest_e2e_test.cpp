// The test bench program on the simulated two-chip board, as a user starts it.
#include "support/child_process.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>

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
