// The checker program on the simulated board, as a user starts it.
#include "support/child_process.h"

#include <gtest/gtest.h>

#include <csignal>

using ondrel::testing::ChildProcess;

// Started, it waits for the user's checks; each of SIGTERM, SIGINT and SIGHUP runs its Quit and ends it
// with status 0 (a program that held on would be killed after the stop's limit and give -1).
TEST(CheckerProgram, StartsReadyAndEndsOnASignalWithStatusZero)
{
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        ChildProcess check(ONDRELCHECK_EXECUTABLE, {}, {"ONDREL_BRIDGE=sim", "ONDREL_MESSAGES=stderr"});
        ASSERT_TRUE(check.started());
        ASSERT_TRUE(check.waitForLine("Ready for tests. Press buttons"));
        EXPECT_EQ(check.stop(signal), 0);
    }
}
