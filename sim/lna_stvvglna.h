#pragma once
// The simulated STVVGLNA low-noise amplifier: 4 registers. Its gain is a 5-bit code set by the scenario
// or a test; writing register 1 with bit 5 set asks for it, and 1 ms later bits 0-4 of register 1 hold
// the code (the rest as written). Register 3 bits 0-1 hold the range field that goes with the code.
#include "tuner_register_model.h"

#include <atomic>

namespace ondrel::sim {

class StvvglnaModel final : public TunerRegisterModel {
public:
    explicit StvvglnaModel(Time& time, uint8_t gainCode = 20);

    void setGainCode(uint8_t code);
    uint8_t gainCode();
    // Register 3 bits 0-1.
    uint8_t rangeField() { return reg(3) & 0x03; }

private:
    void writtenLocked(uint8_t reg, uint8_t value, int64_t now) override;
    void settleLocked(int64_t now) override;

    std::atomic<uint8_t> gainCode_;
    int64_t reportAt_ = -1; // when the asked-for code lands in register 1; -1: nothing asked
};

} // namespace ondrel::sim
