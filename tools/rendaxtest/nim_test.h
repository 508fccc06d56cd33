#pragma once
// The NIM test of the bench window. Its front-end reset also serves the window's exit.
#include "bench_io.h"

#include "hardware/bench/d2xx_4_i2c.h"

namespace ondrel::rendaxtest {

class NimTest {
public:
    NimTest(hw::D2xx4I2C& i2c, const BenchIo& io) : i2c_(i2c), io_(io) {}

    // Closes the demodulator's I2C repeater (at the first of 0xD0, 0xD2, 0xD4, 0xD6 that takes the write)
    // and pulses the front-end reset; false when no demodulator took the write or the reset failed.
    bool FT2232H_ResetSTV0910();

private:
    hw::D2xx4I2C& i2c_;
    const BenchIo& io_;
};

} // namespace ondrel::rendaxtest
