#pragma once
// The simulated STV6111 tuner: 11 registers. Its synthesiser: frequency = reference x (N + F / 2^18) / P,
// with P = 4 when register 3 bit 7 is set, else 2; N in register 4 and register 5 bit 0; F in register 5
// bits 1-7, register 6 and register 7 bits 0-2. The reference is 16 MHz on the single-tuner module and
// 15 MHz (its 30 MHz crystal halved) on the dual one. Register 9 holds the calibration bits: VCO (bit 2,
// 2 ms) and low-pass filter (bit 3, 3 ms).
#include "tuner_register_model.h"

namespace ondrel::sim {

class Stv6111Model final : public TunerRegisterModel {
public:
    Stv6111Model(Time& time, uint32_t referenceKhz);
    double frequencyKhz(int tuner = 0) override;

private:
    const uint32_t referenceKhz_;
};

} // namespace ondrel::sim
