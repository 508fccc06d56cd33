#pragma once
// The simulated STB6100 tuner: 12 registers, read as a block from register 0 whatever the pointer;
// register 0 is its status (read only, bit 0: locked). Its synthesiser runs from a 27 MHz crystal:
// frequency = 27 MHz x (N + F / 512) x (1 << PSD2) / (2 << ODIV), with N in register 2, the 10-bit
// fraction F in register 3 (low byte) and register 4 bits 0 and 1 (so F may reach 512 and beyond),
// PSD2 in register 4 bit 2 and ODIV in register 1 bit 4.
#include "tuner_register_model.h"

namespace ondrel::sim {

class Stb6100Model final : public TunerRegisterModel {
public:
    explicit Stb6100Model(Time& time);
    double frequencyKhz(int tuner = 0) override;
};

} // namespace ondrel::sim
