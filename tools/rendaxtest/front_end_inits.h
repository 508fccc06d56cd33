#pragma once
// The NIM test's initialisations of the front end: the demodulators' bench sequences, timed (the
// STV0910's time shown as the I2C speed), the tuners' whole default tables written behind the
// demodulator's repeater, and the search for the LNAs of the FTS-4334 module. Failures are logged and
// counted into I2cErrorCount; nothing here stops the test.
#include "bench_controls.h"
#include "bench_io.h"
#include "bench_state.h"

#include "hardware/bench/d2xx_4_i2c.h"

#include <cstdint>
#include <span>

namespace ondrel::rendaxtest {

class FrontEndInits {
public:
    // A failed sequence adds this many errors.
    static constexpr uint32_t SequenceErrors = 300;
    // The tuner's I2C address behind the repeater.
    static constexpr uint8_t TunerAddress = 0xC0;

    FrontEndInits(hw::D2xx4I2C& i2c, BenchState& state, Form1Controls& controls, const BenchIo& io)
        : i2c_(i2c), state_(state), c_(controls), io_(io)
    {
    }

    // The bench sequences at DemodI2cAddress.
    void InitSTV913BtnClick();
    void InitSTV903BtnClick();
    // Timer1 is stopped during the sequence and runs again afterwards if it ran before, whatever the
    // sequence gave (so the device-B watch goes on); a sequence that succeeded shows the I2C speed.
    void InitSTV910BtnClick();

    // The tuners' default tables, through the repeater of the demodulator each module's tuner is behind.
    // True when every write (and the pause after it) succeeded.
    bool InitSTV6110BtnClick();
    bool InitSTV6111BtnClick();
    bool InitSTB6100BtnClick();
    bool InitSTV6120BtnClick();

    // The LNAs at 0xC8 and 0xCE; the first one found makes an FTS-4335/4334 module (kind 5) a kind 6.
    void detectLNA();

private:
    enum class Chip { Stv0903, Stv0913, Stv0910 };
    void InitDemodulator(Chip chip);
    void ShowI2cSpeed(int64_t sequenceMs);
    bool InitTuner(const char* title, std::span<const uint8_t> table, uint8_t firstRegister, uint8_t demod,
                   uint32_t pauseMicros, uint32_t lastPauseMicros);

    hw::D2xx4I2C& i2c_;
    BenchState& state_;
    Form1Controls& c_;
    const BenchIo& io_;
};

} // namespace ondrel::rendaxtest
