#pragma once
// The two I2C initialisations of the bench window: the master channel (front end) with the board-class
// rules and the controls each class offers (a Pro2 board then gets the window's LED and LNB settings),
// and the aux channel (the second chip's displays and GPIO).
#include "bench_controls.h"
#include "bench_exit.h"
#include "bench_io.h"
#include "bench_state.h"
#include "board_lines.h"

#include "hardware/bench/d2xx_4_i2c.h"
#include "hardware/bench/d2xx_unit_4devices.h"

#include <cstdint>

namespace ondrel::rendaxtest {

// The clock divisors of the two channels: 60 MHz / ((1 + 74) x 2) = 400 kHz on the master, 200 kHz on
// the aux. Each channel keeps its own, for its set-up and for its START holds.
inline constexpr uint16_t MasterI2cClockDivisor = 74;
inline constexpr uint16_t AuxI2cClockDivisor = 149;

class I2cSetup {
public:
    I2cSetup(hw::D2XXUnit4devices& devices, hw::D2xx4I2C& i2c, BenchState& state, Form1Controls& controls,
             BenchExit& exit, BoardLines& lines, const BenchIo& io)
        : devices_(devices), i2c_(i2c), state_(state), c_(controls), exit_(exit), lines_(lines), io_(io)
    {
    }

    void InitNIM_I2CBtnClick();
    void InitExt_I2CBtnClick();
    void ClearErrBtnClick();

private:
    // The lines of a channel that started: `okLine`, whether the engine left its receive queue empty
    // ("OK MPSSE is empty" or "ERROR _ MPSSE should be empty"), a 30 ms pause, `doneLine` and a rule.
    void ReportStarted(const char* okLine, d2xx::Status queueStatus, uint32_t queueBytes, const char* doneLine);
    void EnableClassControls();

    hw::D2XXUnit4devices& devices_;
    hw::D2xx4I2C& i2c_;
    BenchState& state_;
    Form1Controls& c_;
    BenchExit& exit_;
    BoardLines& lines_;
    const BenchIo& io_;
};

} // namespace ondrel::rendaxtest
