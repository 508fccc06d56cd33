// The checker program on the simulated board, as a user starts it.
#include "support/child_process.h"

#include <gtest/gtest.h>

#include <csignal>

using ondrel::testing::ChildProcess;

TEST(CheckerProgram, StartsReadyOnTheSimulatedBoard)
{
    ChildProcess check(ONDRELCHECK_EXECUTABLE, {}, {"ONDREL_BRIDGE=sim", "ONDREL_MESSAGES=stderr"});
    ASSERT_TRUE(check.started());
    ASSERT_TRUE(check.waitForLine("Ready for tests. Press buttons"));
    check.stop(SIGTERM);
}
