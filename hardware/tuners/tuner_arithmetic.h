#pragma once
// Arithmetic the tuner drivers share: exact rounding of a ratio, and the register codes of the low-pass
// bandwidth and the baseband gain. Pure functions.
#include <cstdint>

namespace ondrel::hw {

// numerator / denominator rounded to the nearest integer, halves to even (denominator > 0). Exact: the
// tuning arithmetic works on integer kHz and never goes through floating point.
uint64_t RoundHalfEven(uint64_t numerator, uint64_t denominator);

// Low-pass code of the STV6120, STV6110 and STB6100 (5 bits) for a bandwidth in MHz: 10 MHz and below
// give 0, 72 MHz and above 31, else Round(MHz / 2) - 5. The filter is then code x 2 + 10 MHz.
uint8_t LowPassCode(int mhz);
inline int LowPassMhz(uint8_t code) { return code * 2 + 10; }

// Low-pass code of the STV6111 (6 bits): the request clamped to 12..100 MHz, Round(MHz / 2) - 6. The
// filter is then (code + 6) x 2 MHz.
uint8_t Stv6111LowPassCode(int mhz);
inline int Stv6111LowPassMhz(uint8_t code) { return (code + 6) * 2; }

// Baseband gain code of the STV6120 and STV6110 (4 bits): the gain clamped to 0..16 dB, halved. The
// gain is then code x 2 dB.
uint8_t BasebandGainCode(int db);

// Baseband gain code of the STB6100: 2 below -9 dB, 14 from 14 dB, else (dB div 2) + 7 with the
// division truncating toward zero. The gain is then code x 2 - 14 dB.
uint8_t Stb6100BasebandGainCode(int db);
inline int Stb6100BasebandGainDb(uint8_t code) { return code * 2 - 14; }

} // namespace ondrel::hw
