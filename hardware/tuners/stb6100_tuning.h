#pragma once
// Tuning arithmetic of the STB6100 (27 MHz crystal): the output divider, the reference prescaler, the
// oscillator band and the divider N + F / 512 for a frequency, their register fields, and the frequency
// the 12-register block sets. Pure functions.
#include <array>
#include <cstdint>

namespace ondrel::hw {

inline constexpr uint32_t Stb6100MinKhz = 950000;
inline constexpr uint32_t Stb6100MaxKhz = 2150000;

struct Stb6100Tuning {
    uint32_t frequencyKhz = 0; // the request after the clamp
    uint8_t outputDivider = 0; // ODIV: the VCO divided by 2 << ODIV
    uint8_t prescaler = 0; // PSD2: the reference multiplied by 1 << PSD2
    uint8_t band = 0; // oscillator band (4 bits)
    uint32_t n = 0; // 8 bits
    uint32_t fraction = 0; // in 1/512, at most 512 (10-bit field: register 3 and register 4 bits 0-1)
    uint32_t setKhz = 0;
};

Stb6100Tuning PlanStb6100(uint32_t frequencyKhz);
uint8_t Stb6100OscillatorBand(uint32_t frequencyKhz);

// Register 1 (output divider and band, keeping bits 5 to 7) and register 4 (prescaler and the top bits
// of F, keeping bits 3 to 7, bit 3 set).
uint8_t Stb6100Reg1(uint8_t reg1, const Stb6100Tuning& t);
uint8_t Stb6100Reg4(uint8_t reg4, const Stb6100Tuning& t);

// The frequency in kHz the registers set.
uint32_t Stb6100FrequencyKhz(const std::array<uint8_t, 12>& block);

} // namespace ondrel::hw
