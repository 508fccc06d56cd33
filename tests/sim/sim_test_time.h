#pragma once
// Board time that moves only when the test or a sleeping call moves it.
#include "sim/sim_time.h"

#include <cstdint>

namespace ondrel::testing {

class TestTime final : public sim::Time {
public:
    int64_t nowMicros() override { return now; }
    void sleepMicros(int64_t us) override { now += us > 0 ? us : 0; }
    int64_t now = 1'000'000;
};

} // namespace ondrel::testing
