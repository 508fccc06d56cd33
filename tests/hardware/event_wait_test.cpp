// A bounded wait for an event, in virtual time: it ends when the event comes, and at its bound when it
// never does.
#include "hardware/clock.h"
#include "hardware/event_wait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>

namespace ondrel {
namespace {

// Virtual time in which the event happens once the clock reaches a given time (never when negative).
class EventAtClock final : public Clock {
public:
    EventAtClock(int64_t eventAt, bool precise) : eventAt_(eventAt), precise_(precise) {}
    int64_t nowMicros() override { return now_; }
    void sleepMicros(int64_t us) override
    {
        now_ += us;
        if (eventAt_ >= 0 && now_ >= eventAt_)
            happened = true;
    }
    bool precise() const override { return precise_; }
    std::atomic<bool> happened{false};

private:
    int64_t now_ = 0;
    int64_t eventAt_;
    bool precise_;
};

TEST(EventWait, EndsOnTheEventOrAtItsBound)
{
    struct Case {
        const char* name;
        int64_t eventAt; // virtual µs from the wait's start; -1: never
        bool precise;
        bool happened;
        int64_t endsAt;
    };
    constexpr int64_t bound = 500'000;
    constexpr int64_t step = EventSignal::VirtualStepMicros;
    const Case cases[] = {
        {"already there", 0, true, true, 0},
        {"comes after 30 ms", 30'000, true, true, 30'000},
        {"comes between two steps", 30'500, true, true, 30'000 + step},
        {"never comes", -1, true, false, bound},
        {"comes just after the bound", bound + 1, true, false, bound},
        {"millisecond tick only", 20'000, false, true, 20'000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EventAtClock clock(c.eventAt, c.precise);
        if (c.eventAt == 0)
            clock.happened = true;
        ScopedClock installed(clock);
        EventSignal signal;
        const EventWaitResult result = signal.WaitFor([&] { return clock.happened.load(); }, bound);
        EXPECT_EQ(result.happened, c.happened);
        EXPECT_EQ(result.precise, c.precise);
        EXPECT_EQ(clock.nowMicros(), c.endsAt);
    }
}

} // namespace
} // namespace ondrel
