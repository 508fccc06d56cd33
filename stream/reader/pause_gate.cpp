/*
 * Holds the reader in Pass while a pause is asked and the end is not. The flags change under
 * mutex_, so Pass cannot miss a resume or the end between testing them and waiting on changed_;
 * parked_ and changes_ report back to the main thread.
 */
#include "stream/reader/pause_gate.h"

#include "hardware/clock.h"

#include <algorithm>

namespace ondrel::stream {

void PauseGate::Suspend()
{
    std::lock_guard lock(mutex_);
    paused_.store(true, std::memory_order_release);
}

void PauseGate::Resume()
{
    {
        std::lock_guard lock(mutex_);
        paused_.store(false, std::memory_order_release);
    }
    changed_.notify_all();
}

void PauseGate::Terminate()
{
    {
        std::lock_guard lock(mutex_);
        terminated_.store(true, std::memory_order_release);
    }
    changed_.notify_all();
}

bool PauseGate::Pass()
{
    std::unique_lock lock(mutex_);
    if (Suspended() && !Terminated()) {
        parked_.store(true, std::memory_order_release);
        changes_.Notify(); // the pause is acknowledged
        changed_.wait(lock, [this] { return !Suspended() || Terminated(); });
        parked_.store(false, std::memory_order_release);
        changes_.Notify(); // the reader runs again
    }
    return !Terminated();
}

bool PauseGate::Sleep(int64_t micros)
{
    constexpr int64_t step = 8000;
    Clock& clock = currentClock();
    const int64_t end = clock.nowMicros() + micros;
    for (int64_t now = clock.nowMicros(); now < end; now = clock.nowMicros()) {
        if (Interrupted())
            return false;
        // The last step is only what remains: 20000 microseconds are slept as 8000, 8000 and 4000
        // when each sleep lasts exactly as asked.
        clock.sleepMicros(std::min(step, end - now));
    }
    return !Interrupted();
}

} // namespace ondrel::stream
