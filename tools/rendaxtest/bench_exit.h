#pragma once
// The end of the bench program, by the Quit button, the window's destruction, a fatal stop or a signal
// (SIGTERM, SIGINT, SIGHUP): the front end is reset, the tones and both LNB supplies switched off, and
// every device the window (or its timer) opened is closed, once.
#include "bench_controls.h"
#include "bench_io.h"
#include "bench_state.h"
#include "board_lines.h"
#include "channel_buttons.h"
#include "nim_test.h"

#include "hardware/bench/d2xx_4_i2c.h"
#include "hardware/bench/d2xx_unit_4devices.h"

#include <string>

namespace ondrel::rendaxtest {

class BenchExit {
public:
    BenchExit(hw::D2XXUnit4devices& devices, hw::D2xx4I2C& i2c, BenchState& state, Form1Controls& controls,
              ChannelButtons& buttons, NimTest& nimTest, BoardLines& lines, const BenchIo& io)
        : devices_(devices), i2c_(i2c), state_(state), c_(controls), buttons_(buttons), nimTest_(nimTest),
          lines_(lines), io_(io)
    {
    }

    // Runs once; later calls do nothing.
    void BtnQuitClick();
    // The message, then the same exit.
    void FatalStop(const std::string& message);
    bool done() const { return done_; }

private:
    void SwitchLinesOff();
    void CloseOpenedDevices();

    hw::D2XXUnit4devices& devices_;
    hw::D2xx4I2C& i2c_;
    BenchState& state_;
    Form1Controls& c_;
    ChannelButtons& buttons_;
    NimTest& nimTest_;
    BoardLines& lines_;
    const BenchIo& io_;
    bool done_ = false;
};

} // namespace ondrel::rendaxtest
