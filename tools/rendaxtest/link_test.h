#pragma once
// The NIM test's I2C link test of the demodulator: counted reads and writes of a register that holds
// whatever is written to it, before and after the demodulator's initial sequence. Every error is counted
// into I2cErrorCount, shown in NbI2CerrorsTxt, and the error lamp tells whether there was any; a clean
// link also offers the 22 kHz tone switches.
#include "bench_controls.h"
#include "bench_io.h"
#include "bench_state.h"
#include "front_end_inits.h"

#include "hardware/bench/d2xx_4_i2c.h"

#include <cstdint>

namespace ondrel::rendaxtest {

class LinkTest {
public:
    // The demodulator's VTH34, a Viterbi threshold that keeps any byte written to it, and the test byte.
    static constexpr uint16_t TestRegister = 0xF536;
    static constexpr uint8_t TestValue = 0x5A;
    static constexpr int Reads = 1000;
    // The count shown when the demodulator does not take the repeater write.
    static constexpr uint32_t NoLink = 9'999'999;

    LinkTest(hw::D2xx4I2C& i2c, BenchState& state, Form1Controls& controls, FrontEndInits& inits, const BenchIo& io)
        : i2c_(i2c), state_(state), c_(controls), inits_(inits), io_(io)
    {
    }

    // False when the demodulator at DemodI2cAddress did not take the repeater write.
    bool TestDemod();

private:
    struct WriteReadErrors {
        uint32_t writing = 0;
        uint32_t reading = 0;
    };
    // The register read `Reads` times: one error per failed read, one per other value (a failed read
    // counts twice). Logs the time it took.
    uint32_t ReadTest();
    // Each value 0 to 255 and its complement written and read back.
    WriteReadErrors WriteReadTest(const char* title);
    void LogReadErrors(uint32_t errors, const char* allFailedLine);
    // The test byte written, one of the lines logged; a failure is one error.
    void WriteTestValue(const char* okLine, const char* failedLine);
    void InitSequence();
    void ShowResult();

    hw::D2xx4I2C& i2c_;
    BenchState& state_;
    Form1Controls& c_;
    FrontEndInits& inits_;
    const BenchIo& io_;
};

} // namespace ondrel::rendaxtest
