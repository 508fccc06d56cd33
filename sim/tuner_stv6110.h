#pragma once
// The simulated STV6110 tuner: 8 registers. Its integer-N synthesiser runs from a 16 MHz crystal:
// frequency = 16 MHz x N / (2 << R) / (2 << D), with N (12 bits) in register 2 and register 3 bits 0-3,
// D in register 3 bit 4 and R in register 3 bits 6-7. Register 5 holds the calibration bits: VCO (bit 2,
// 2 ms) and low-pass filter (bit 1, 3 ms).
#include "tuner_register_model.h"

namespace ondrel::sim {

class Stv6110Model final : public TunerRegisterModel {
public:
    explicit Stv6110Model(Time& time);
    double frequencyKhz(int tuner = 0) override;
};

} // namespace ondrel::sim
