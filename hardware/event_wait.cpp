/*
 * Notify advances a counter under the mutex and then wakes the waiters; WaitFor notes that counter
 * before each test and sleeps only while it is unchanged. A notification that lands between the
 * test and the sleep therefore ends the sleep at once.
 */
#include "hardware/event_wait.h"

#include "hardware/clock.h"

#include <algorithm>
#include <chrono>

namespace ondrel {

void EventSignal::Notify()
{
    {
        std::lock_guard lock(mutex_);
        ++generation_;
    }
    changed_.notify_all();
}

EventWaitResult EventSignal::WaitFor(const std::function<bool()>& happened, int64_t boundMicros)
{
    Clock& clock = currentClock();
    EventWaitResult result;
    result.precise = clock.precise();
    const int64_t end = clock.nowMicros() + std::max<int64_t>(boundMicros, 0);
    const bool systemTime = dynamic_cast<SystemClock*>(&clock) != nullptr;
    for (;;) {
        uint64_t seen;
        {
            std::lock_guard lock(mutex_);
            seen = generation_;
        }
        // Runs without the mutex held, so the test may take locks of its own.
        if (happened()) {
            result.happened = true;
            return result;
        }
        const int64_t now = clock.nowMicros();
        // Checked after the test, so a zero or negative bound still tests once.
        if (now >= end)
            return result;
        if (systemTime) {
            // Sleeps until notified or the bound; the test above runs again either way.
            std::unique_lock lock(mutex_);
            changed_.wait_for(lock, std::chrono::microseconds(end - now), [&] { return generation_ != seen; });
        } else {
            // The last step is cut to what remains: a bound of 2500 sleeps 1000, 1000, then 500.
            clock.sleepMicros(std::min(VirtualStepMicros, end - now));
        }
    }
}

} // namespace ondrel
