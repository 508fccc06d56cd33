#pragma once
// The front-end modules the receiver knows, by NimKind, with the constants that go with each: where its
// demodulator answers, its reference crystal, the register offset of the demodulation path in use, the
// tuning range, the smallest symbol rate and the top step of the tuner bandwidth control.
#include <cstdint>

namespace ondrel::frontend {

struct NimKindRow {
    uint8_t kind = 0;
    uint8_t demodAddress = 0;
    uint32_t crystal = 0;       // Hz
    uint16_t pathOffset = 0;    // 0x200: path 2 of the STV0910
    uint32_t tuningMinKhz = 0;
    uint32_t tuningMaxKhz = 0;
    uint32_t minSymbolRate = 0; // S/s
    int bandWidthMaximum = 0;   // top step of TBarBandWidth
};

// Kinds 1 (STV0903 + STV6110) and 2 (STV0913 + STV6111) at 0xD0, 3 (STV0903 + STB6100) at 0xD4,
// 5 (STV0910 + STV6120) at 0xD2, 7 (STV0910 + two STV6111) at 0xD6. Kind 4 is never detected and kind 6
// is kind 5 with its LNAs found later: neither has a row. nullptr for a kind without one.
const NimKindRow* NimKindRowFor(uint8_t kind);

// The STV0910 modules (kinds 5 to 7), whose handlers work on the chip's path 2 and its own master clock.
constexpr bool IsStv0910Kind(uint8_t kind) { return kind >= 5 && kind <= 7; }

// The identity bytes (MID) of the demodulators the detection takes. The STV0913 and the STV0910 share
// theirs; the address tells them apart.
inline constexpr uint8_t Stv0903Identity = 0x20;
inline constexpr uint8_t Stv0913Identity = 0x51;
inline constexpr uint8_t Stv0910Identity = 0x51;

} // namespace ondrel::frontend
