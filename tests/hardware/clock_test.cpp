// The system clock's waits: a short wait sleeps; it never keeps the processor busy. Measured by the
// processor time the waiting thread used, against a generous bound.
#include "hardware/clock.h"

#include <gtest/gtest.h>

#include <ctime>

namespace ondrel::testing {
namespace {

int64_t ThreadCpuMicros()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return int64_t(t.tv_sec) * 1'000'000 + t.tv_nsec / 1000;
}

TEST(SystemClockTest, WaitsUnderAMillisecondSleepInsteadOfSpinning)
{
    SystemClock clock;
    for (const int64_t wait : {50, 150, 800}) {
        SCOPED_TRACE(wait);
        const int waits = int(60'000 / wait);
        const int64_t cpuBefore = ThreadCpuMicros();
        const int64_t start = clock.nowMicros();
        for (int i = 0; i < waits; ++i)
            clock.sleepMicros(wait);
        const int64_t waited = clock.nowMicros() - start;
        const int64_t cpu = ThreadCpuMicros() - cpuBefore;
        EXPECT_GE(waited, waits * wait) << "a wait ended early";
        // Sleeping costs a few µs of system calls per wait; spinning costs the wait itself.
        EXPECT_LT(cpu, waited / 4) << "the waiting thread kept the processor busy";
    }
}

} // namespace
} // namespace ondrel::testing
