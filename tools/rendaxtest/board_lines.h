#pragma once
// The bench window's functions for the board's peripheral lines: the two LNB supplies, the two 22 kHz
// tone generators of the demodulator, the two stream LEDs and the master chip's GPIO reads (master side),
// and the eight LEDs and the GPIO reads of the second chip (aux side). Results go to the log; failures
// show only in what is logged (a tone switch skips its second write).
#include "bench_controls.h"
#include "bench_io.h"
#include "bench_state.h"
#include "tone_writes.h"

#include "hardware/bench/d2xx_4_i2c.h"

namespace ondrel::rendaxtest {

class BoardLines {
public:
    BoardLines(hw::D2xx4I2C& i2c, BenchState& state, Form1Controls& controls, const BenchIo& io)
        : i2c_(i2c), state_(state), c_(controls), io_(io)
    {
    }

    // LNB A (the master's high GPIO byte) and LNB B (the upper nibble of its low byte) as their radio
    // groups say: 0 V, 13 V or 18 V; then the master's GPIO reads.
    void setVoltageLNB_2Click();
    void setVoltageLNB_1Click();
    // 22kHzA and 22kHzB as their radio groups say, by the module kind.
    void Switch22kHzOnOffClickP2();
    void Switch22kHzOnOffClickP1();
    // The window's exit: a tone generator whose group says "ON" is switched off (the groups stay as they
    // are).
    void TonesOff();
    // The stream LEDs as their check boxes say.
    void TestLedTS1TS2();
    void ReadLNBstateBtnClick();
    void ReadTSledStateBtnClick();
    void Read_Master_highIO_BtnClick();
    void Read_Master_LowIO_BtnClick();

    // The aux chip's eight LEDs as the boxes led1 to led8 say.
    void setAC_external();
    void Read_Aux_HighIO_BtnClick();
    void GetAD_external();

private:
    void SwitchTone(ToneInput input, int itemIndex);
    void LogLeds(uint8_t high);

    hw::D2xx4I2C& i2c_;
    BenchState& state_;
    Form1Controls& c_;
    const BenchIo& io_;
};

} // namespace ondrel::rendaxtest
