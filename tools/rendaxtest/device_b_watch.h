#pragma once
// The window's 100 ms timer: it ends the first moments in which driver failures show a message, and
// watches the TS2 device the scan took as B, opening it again (found by its serial number) whenever it
// stopped answering. The timer's own open and close of device B leave the window's open flag alone.
#include "bench_io.h"
#include "bench_state.h"

#include "hardware/bench/d2xx_unit_4devices.h"

#include <optional>

namespace ondrel::rendaxtest {

class DeviceBWatch {
public:
    DeviceBWatch(hw::D2XXUnit4devices& devices, BenchState& state, const BenchIo& io)
        : devices_(devices), state_(state), io_(io)
    {
    }

    void Timer1Timer();

private:
    // The list index of the device with B's serial number now, if it is listed.
    std::optional<uint32_t> FindB();
    void ReopenB();

    hw::D2XXUnit4devices& devices_;
    BenchState& state_;
    const BenchIo& io_;
};

} // namespace ondrel::rendaxtest
