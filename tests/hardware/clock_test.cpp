// The system clock's waits: a short wait sleeps; it never keeps the processor busy. Told by the times the
// waiting thread gave the processor up itself (a sleep does at every wait, a spin never), which no load
// on the machine changes, unlike the processor time a wait costs.
#include "hardware/clock.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

namespace ondrel::testing {
namespace {

// How many times this thread has given the processor up by itself (waiting, sleeping).
long VoluntarySwitches()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_nvcsw;
}

TEST(SystemClockTest, WaitsUnderAMillisecondSleepInsteadOfSpinning)
{
    SystemClock clock;
    for (const int64_t wait : {50, 150, 800}) {
        SCOPED_TRACE(wait);
        const int waits = int(60'000 / wait);
        const long switchesBefore = VoluntarySwitches();
        const int64_t start = clock.nowMicros();
        for (int i = 0; i < waits; ++i)
            clock.sleepMicros(wait);
        const int64_t waited = clock.nowMicros() - start;
        const long switches = VoluntarySwitches() - switchesBefore;
        EXPECT_GE(waited, waits * wait) << "a wait ended early";
        // A wait that sleeps gives the processor up (all but the odd one whose time ran out before the
        // thread left it); a wait that spins out its time does not.
        EXPECT_GE(switches, waits / 2) << "the waiting thread kept the processor busy";
    }
}

} // namespace
} // namespace ondrel::testing
