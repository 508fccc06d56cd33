#pragma once
// Tuning arithmetic of the STV6120 (30 MHz crystal, PLL reference 15 MHz): the output divider, the
// fractional-N divider, the charge pump and the VCO band for a frequency, their register fields, and
// the frequency a tuner's registers set. Pure functions.
#include <array>
#include <cstdint>
#include <span>

namespace ondrel::hw {

inline constexpr uint32_t Stv6120MinKhz = 143750;
inline constexpr uint32_t Stv6120MaxKhz = 2450000;

struct Stv6120Tuning {
    uint32_t frequencyKhz = 0; // the request after the clamp
    uint8_t dividerCode = 0; // output divider P = 2 << dividerCode (2, 4, 8, 16)
    uint32_t n = 0; // integer part of the PLL divider (9 bits)
    uint32_t fraction = 0; // fractional part, in 2^-18 (18 bits)
    uint8_t chargePump = 0; // 0..7
    uint8_t vcoBand = 0; // 0..31
    uint32_t setKhz = 0; // the frequency these settings give

    uint32_t divider() const { return 2u << dividerCode; }
};

Stv6120Tuning PlanStv6120(uint32_t frequencyKhz);

// The VCO band for a (clamped) frequency: the number of thresholds of Stv6120VcoBandTable, from its
// second on, that 3 x the frequency in whole MHz does not exceed. 0..31.
uint8_t Stv6120VcoBand(uint32_t frequencyKhz);
// The charge-pump code for the VCO frequency in MHz (P x f div 1000).
uint8_t Stv6120ChargePump(uint32_t vcoMhz);

// Register values. Register 6 keeps its other bits; registers 2 to 5 hold N and F, register 5 keeping
// bits 3 and 7 of `reg5`; register 7 keeps bit 6 of `reg7`.
uint8_t Stv6120Reg6(uint8_t reg6, const Stv6120Tuning& t);
std::array<uint8_t, 4> Stv6120DividerRegisters(const Stv6120Tuning& t, uint8_t reg5);
uint8_t Stv6120Reg7(uint8_t reg7, const Stv6120Tuning& t);

// The frequency in kHz set by one tuner's registers 2 to 6 (tuner 2: registers 12 to 16).
uint32_t Stv6120FrequencyKhz(std::span<const uint8_t, 5> regs);

} // namespace ondrel::hw
