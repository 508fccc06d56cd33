#pragma once
// Board time as the thread that made this clock spends it (its waits and its USB transfers on the
// simulated board), over a virtual clock the whole program shares, with a signal raised on that thread once
// it has spent a set time: the signal comes at a known step of the action under way, whatever the machine's
// speed. Other threads' waits move the shared time but are not counted, so what a test measures is the time
// the program's own thread took, not how far another thread ran the shared clock meanwhile.
//
//   SignalClock clock(bench.clock);   // installed for the action
//   clock.RaiseAfter(SIGTERM, 1'000'000);
//   ... the action ...
//   clock.spentMicros() - clock.raisedAtMicros()  // the board time from the signal to here
#include "hardware/clock.h"

#include <csignal>
#include <cstdint>
#include <thread>

namespace ondrel::testing {

class SignalClock final : public Clock {
public:
    explicit SignalClock(VirtualClock& time) : time_(time), owner_(std::this_thread::get_id()) {}

    // `signal` is raised on this thread once it has spent `micros` more (at its first wait from then on).
    void RaiseAfter(int signal, int64_t micros)
    {
        signal_ = signal;
        raiseAt_ = spent_ + micros;
        raisedAt_ = -1;
    }
    // The board time this thread has spent since the clock was made.
    int64_t spentMicros() const { return spent_; }
    // When the signal was raised, in spentMicros(); -1 while it has not been.
    int64_t raisedAtMicros() const { return raisedAt_; }
    // The shared clock's time then (the board time of the simulated board's records).
    int64_t raisedAtTime() const { return raisedAtTime_; }

    int64_t nowMicros() override { return time_.nowMicros(); }
    bool precise() const override { return time_.precise(); }
    void sleepMicros(int64_t us) override
    {
        time_.sleepMicros(us);
        if (std::this_thread::get_id() != owner_)
            return;
        spent_ += us > 0 ? us : 0;
        if (signal_ != 0 && raisedAt_ < 0 && spent_ >= raiseAt_) {
            raisedAt_ = spent_;
            raisedAtTime_ = time_.nowMicros();
            std::raise(signal_);
        }
    }

private:
    VirtualClock& time_;
    const std::thread::id owner_;
    // Only the owning thread reads and writes these.
    int64_t spent_ = 0;
    int signal_ = 0;
    int64_t raiseAt_ = 0;
    int64_t raisedAt_ = -1;
    int64_t raisedAtTime_ = -1;
};

// Installs a clock for a scope and puts the one before it back.
class ClockSwap {
public:
    ClockSwap(Clock& clock) : before_(currentClock()) { installClock(&clock); }
    ~ClockSwap() { installClock(&before_); }
    ClockSwap(const ClockSwap&) = delete;
    ClockSwap& operator=(const ClockSwap&) = delete;

private:
    Clock& before_;
};

} // namespace ondrel::testing
