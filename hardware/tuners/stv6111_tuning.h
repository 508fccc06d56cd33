#pragma once
// Tuning arithmetic of the STV6111: the divide-by-4 choice, the fractional-N divider and the charge pump
// for a frequency, their register fields, and the frequency registers 3 to 7 set. The PLL reference is
// 16 MHz on the single-tuner module and 15 MHz (30 MHz halved) on the dual one. Pure functions.
#include <cstdint>
#include <span>

namespace ondrel::hw {

inline constexpr uint32_t Stv6111MinKhz = 650000;
inline constexpr uint32_t Stv6111MaxKhz = 2600000;
inline constexpr uint32_t Stv6111ReferenceKhz = 16000; // single-tuner module
inline constexpr uint32_t Stv6111DualReferenceKhz = 15000; // dual-tuner module

struct Stv6111Tuning {
    uint32_t frequencyKhz = 0; // the request after the clamp
    bool divideBy4 = false; // output divider P = 4 (else 2)
    uint32_t n = 0; // 9 bits
    uint32_t fraction = 0; // in 2^-18 (18 bits)
    uint8_t chargePump = 0; // 0..7
    uint32_t setKhz = 0;

    uint32_t divider() const { return divideBy4 ? 4 : 2; }
};

Stv6111Tuning PlanStv6111(uint32_t frequencyKhz, uint32_t referenceKhz);
uint8_t Stv6111ChargePump(uint32_t vcoMhz);

// Register values: register 3 with its divide-by-4 bit (bit 7); registers 4 to 6 with N and the low 15
// bits of F; register 7 with the top bits of F (bits 0 to 2) and the charge-pump code (bits 5 to 7),
// both fields replaced; bits 3 and 4 are kept as read.
uint8_t Stv6111Reg3(uint8_t reg3, const Stv6111Tuning& t);
uint8_t Stv6111Reg4(const Stv6111Tuning& t);
uint8_t Stv6111Reg5(const Stv6111Tuning& t);
uint8_t Stv6111Reg6(const Stv6111Tuning& t);
uint8_t Stv6111Reg7(uint8_t reg7, const Stv6111Tuning& t);

// The frequency in kHz set by registers 3 to 7.
uint32_t Stv6111FrequencyKhz(std::span<const uint8_t, 5> regs, uint32_t referenceKhz);

} // namespace ondrel::hw
