#pragma once
#include <cstdint>

namespace ondrel::sim {

// The time the simulated board runs on. The program hands in its own clock, so the board follows
// virtual time in tests.
class Time {
public:
    virtual ~Time() = default;
    virtual int64_t nowMicros() = 0;
    virtual void sleepMicros(int64_t us) = 0;
};

} // namespace ondrel::sim
