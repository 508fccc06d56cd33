#pragma once
// The simulated STV6120 dual tuner: 25 registers, tuner 1 in registers 1 to 9, tuner 2 in 11 to 19.
// Each tuner's synthesiser runs from the 30 MHz crystal halved: frequency = 15 MHz x (N + F / 2^18) / P,
// with N in register 2 and bit 0 of register 3, F in register 3 bits 1-7, register 4 and register 5
// bits 0-2, and P = 2 << (register 6 bits 5-6) (tuner 2: registers 12 to 16). Register 8 (18) holds the
// calibration bits: VCO (bit 2, 2 ms) and low-pass filter (bit 1, 3 ms).
#include "tuner_register_model.h"

namespace ondrel::sim {

class Stv6120Model final : public TunerRegisterModel {
public:
    explicit Stv6120Model(Time& time);
    double frequencyKhz(int tuner = 0) override;
};

} // namespace ondrel::sim
