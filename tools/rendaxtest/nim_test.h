#pragma once
// The NIM test of the bench window: it resets the front end, finds the demodulator at its four possible
// addresses, names the module and the board, runs the I2C link test with the demodulator's and the
// tuner's initialisations and reads the tuner back, then applies the window's LNB, tone and LED settings.
// Its front-end reset also serves the window's exit.
#include "bench_controls.h"
#include "bench_io.h"
#include "bench_state.h"
#include "board_lines.h"
#include "front_end_inits.h"
#include "link_test.h"

#include "hardware/bench/d2xx_4_i2c.h"
#include "hardware/tuners/tuner_bus.h"

#include <cstdint>
#include <string>

namespace ondrel::rendaxtest {

class NimTest {
public:
    // The demodulator's chip-identity register.
    static constexpr uint16_t IdentityRegister = 0xF100;

    NimTest(hw::D2xx4I2C& i2c, BenchState& state, Form1Controls& controls, FrontEndInits& inits, LinkTest& link,
            BoardLines& lines, const BenchIo& io)
        : i2c_(i2c), state_(state), c_(controls), inits_(inits), link_(link), lines_(lines), io_(io)
    {
    }

    void TestNIMBtnClick();
    // Closes the demodulator's I2C repeater (at the first of 0xD0, 0xD2, 0xD4, 0xD6 that takes the write)
    // and pulses the front-end reset; false when no demodulator took the write or the reset failed.
    bool FT2232H_ResetSTV0910();

    // The module tests: the link test, the tuner's initialisation and its registers read back.
    void TestSharpBtnClick();
    void TestSeritBtnClick();
    void TestEardaBtnClick();
    void TestSeritProBtnClick();
    void TestFTS4339BtnClick();

private:
    void FindDemodulator();
    // False (logged) when the link test found no demodulator.
    bool LinkTestPassed(bool seritPro);
    // Reads the tuner's registers 0 to `last` in the given form, each appended to `values` as "$%x "; false
    // at the first that fails.
    bool ReadTunerRegisters(hw::TunerRead form, int last, std::string& values);

    hw::D2xx4I2C& i2c_;
    BenchState& state_;
    Form1Controls& c_;
    FrontEndInits& inits_;
    LinkTest& link_;
    BoardLines& lines_;
    const BenchIo& io_;
};

} // namespace ondrel::rendaxtest
