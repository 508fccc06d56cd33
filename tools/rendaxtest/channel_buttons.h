#pragma once
// The open and close handlers of the four bridge devices. Their buttons are never shown: the scan and
// the exit run them, and their Enabled state records which devices this window opened.
#include "bench_controls.h"
#include "bench_io.h"
#include "bench_state.h"

#include "hardware/bench/d2xx_unit_4devices.h"

namespace ondrel::rendaxtest {

class ChannelButtons {
public:
    ChannelButtons(hw::D2XXUnit4devices& devices, BenchState& state, Form1Controls& controls, const BenchIo& io)
        : devices_(devices), state_(state), c_(controls), io_(io)
    {
    }

    // A failed open changes nothing (the driver's message may show).
    void BtnOpenAClick();
    void BtnOpenBClick();
    void BtnOpenCClick();
    void BtnOpenDClick();
    // Each runs whatever the driver answers.
    void BtnCloseAClick();
    void BtnCloseBClick();
    void BtnCloseCClick();
    void BtnCloseDClick();

private:
    hw::D2XXUnit4devices& devices_;
    BenchState& state_;
    Form1Controls& c_;
    const BenchIo& io_;
};

} // namespace ondrel::rendaxtest
