#pragma once
// The program's one time source. Every wait of the hardware layer and the threads goes through the
// installed clock, so tests and the simulated board run in virtual time.
#include <atomic>
#include <cstdint>

namespace ondrel {

class Clock {
public:
    virtual ~Clock() = default;
    // Monotonic time in microseconds.
    virtual int64_t nowMicros() = 0;
    // Blocks the calling thread for the given time.
    virtual void sleepMicros(int64_t us) = 0;
    // False when only a millisecond tick is available: microsecond waits then report failure.
    virtual bool precise() const { return true; }
};

// steady_clock with real sleeps; every wait sleeps, none spins.
class SystemClock final : public Clock {
public:
    int64_t nowMicros() override;
    void sleepMicros(int64_t us) override;
};

// Time that moves only when someone waits or the test advances it; safe to share between threads.
class VirtualClock final : public Clock {
public:
    explicit VirtualClock(int64_t startMicros = 1'000'000) : now_(startMicros) {}
    // The time, or the earlier one the calling thread is being shown (ShowThreadTime).
    int64_t nowMicros() override;
    void sleepMicros(int64_t us) override;
    bool precise() const override { return precise_.load(std::memory_order_relaxed); }
    void advance(int64_t us) { now_.fetch_add(us, std::memory_order_acq_rel); }
    void setPrecise(bool on) { precise_.store(on, std::memory_order_relaxed); }

    // A thread that waits yields to the others at least once per this much of the time it waited.
    static constexpr int64_t yieldStepMicros = 1000;
    // Shows the calling thread an earlier time while it handles what happened then (an emulated device
    // hands its transfers over at the time they finished); negative: the clock's own time again.
    static void ShowThreadTime(int64_t micros);

private:
    std::atomic<int64_t> now_;
    std::atomic<bool> precise_{true};
};

// The installed clock (the system clock unless a test installed another).
Clock& currentClock();
// Installs a clock for the whole process; nullptr restores the system clock.
void installClock(Clock* clock);

// RAII installation for tests.
class ScopedClock {
public:
    explicit ScopedClock(Clock& clock) { installClock(&clock); }
    ~ScopedClock() { installClock(nullptr); }
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;
};

// Waits the given microseconds. True after a precise wait; false when only the millisecond tick was
// available (the wait then lasts at least until the tick has moved past the time asked).
bool WaitMicroseconds(uint32_t microseconds);

// Milliseconds since an arbitrary start, wrapping like a 32-bit tick count.
uint32_t TickCountMs();

} // namespace ondrel
