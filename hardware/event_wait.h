#pragma once
// A bounded wait for something another thread does. The waiter names what it waits for (a test of shared
// state) and the longest it may take; the thread that makes it happen notifies the signal. The time goes
// through the installed clock: on the system clock the waiter sleeps on a condition variable until it is
// notified or the bound has passed; on any other clock (a test's virtual time) the waiter moves that clock
// on in short steps, testing between them, so a wait whose event never comes still ends at its bound.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

namespace ondrel {

struct EventWaitResult {
    bool happened = false; // the event came within the bound
    bool precise = true;   // the clock measures microseconds (false: only a millisecond tick, as WaitMicroseconds)
};

class EventSignal {
public:
    // Any thread: the state the waiters test has changed.
    void Notify();
    // Waits until `happened` holds or `boundMicros` have passed. `happened` is tested without the signal's
    // lock held by the caller, at the start, after each notification and at the end.
    EventWaitResult WaitFor(const std::function<bool()>& happened, int64_t boundMicros);

    // Step of a wait on a clock other than the system clock.
    static constexpr int64_t VirtualStepMicros = 1000;

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    uint64_t generation_ = 0;
};

} // namespace ondrel
