#pragma once
// Tuning arithmetic of the STV6110 (16 MHz crystal, integer-N PLL): the output divider, prescaler,
// reference divider and N for a frequency, their register fields, and the frequency registers 2 and 3
// set. Pure functions.
#include <cstdint>

namespace ondrel::hw {

inline constexpr uint32_t Stv6110MinKhz = 650000;
inline constexpr uint32_t Stv6110MaxKhz = 2600000;

struct Stv6110Tuning {
    uint32_t frequencyKhz = 0; // the request after the clamp
    uint8_t divider = 0; // output divider select d: divides by 2 << d
    uint8_t prescaler = 0; // p
    uint8_t referenceDivider = 0; // r: the crystal divided by 2 << r
    uint32_t n = 0; // 12 bits
    uint32_t setKhz = 0;
};

Stv6110Tuning PlanStv6110(uint32_t frequencyKhz);

// Register 3: reference divider, prescaler, output divider and N bits 8 to 11; register 2: N bits 0 to 7.
uint8_t Stv6110Reg3(const Stv6110Tuning& t);
uint8_t Stv6110Reg2(const Stv6110Tuning& t);

// The frequency in kHz set by registers 2 and 3.
uint32_t Stv6110FrequencyKhz(uint8_t reg2, uint8_t reg3);

} // namespace ondrel::hw
