#include "clock.h"

#include "hardware/stop_request.h"

#include <chrono>
#include <thread>

namespace ondrel {

int64_t SystemClock::nowMicros()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

void SystemClock::sleepMicros(int64_t us)
{
    // Every wait sleeps, however short: a scheduler sleep overshoots by tens of µs, which the callers'
    // deadlines allow for, while spinning out the last stretch would keep a core busy for as long as
    // the waits go on (a stream polled at 40 MB/s, a board that keeps failing).
    if (us > 0)
        std::this_thread::sleep_for(std::chrono::microseconds(us));
}

namespace {
thread_local int64_t shownMicros = -1;
} // namespace

int64_t VirtualClock::nowMicros()
{
    return shownMicros >= 0 ? shownMicros : now_.load(std::memory_order_acquire);
}

void VirtualClock::ShowThreadTime(int64_t micros) { shownMicros = micros; }

void VirtualClock::sleepMicros(int64_t us)
{
    if (us > 0)
        now_.fetch_add(us, std::memory_order_acq_rel);
    // Let other threads that poll this clock make progress: at each call that waits for nothing, and
    // whenever this thread has moved the clock on by a poll step since it last yielded, so that no thread
    // runs the clock far ahead of the others. Not after every short wait: a transfer of a byte at a time
    // waits a few microseconds per byte, and a yield each is a system call each, millions of them.
    thread_local int64_t sinceYield = 0;
    sinceYield += us > 0 ? us : 0;
    if (us <= 0 || sinceYield >= yieldStepMicros) {
        sinceYield = 0;
        std::this_thread::yield();
    }
}

namespace {
SystemClock& systemClock()
{
    static SystemClock clock;
    return clock;
}
std::atomic<Clock*> installed{nullptr};
} // namespace

Clock& currentClock()
{
    Clock* c = installed.load(std::memory_order_acquire);
    return c ? *c : systemClock();
}

void installClock(Clock* clock) { installed.store(clock, std::memory_order_release); }

bool WaitMicroseconds(uint32_t microseconds)
{
    // A stop requested on the calling thread (hardware/stop_request.h) ends the action that waits: the
    // wait fails at once, as an imprecise one does.
    if (hw::StopRequested())
        return false;
    Clock& clock = currentClock();
    if (clock.precise()) {
        clock.sleepMicros(microseconds);
        return true;
    }
    // Millisecond tick only: wait for the tick to move, then until more than the asked milliseconds
    // have passed. Callers treat this as a failed wait.
    const int64_t start = clock.nowMicros() / 1000;
    const int64_t target = microseconds / 1000;
    int64_t now = start;
    while (now == start || now - start <= target) {
        clock.sleepMicros(1000 - clock.nowMicros() % 1000);
        now = clock.nowMicros() / 1000;
    }
    return false;
}

uint32_t TickCountMs() { return static_cast<uint32_t>(currentClock().nowMicros() / 1000); }

} // namespace ondrel
