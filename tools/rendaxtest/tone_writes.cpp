#include "tone_writes.h"

namespace ondrel::rendaxtest {

namespace {
constexpr uint8_t toneOn = 0x00;
constexpr uint8_t toneOff = 0x02;
// The STV0910's per-path divider and control (path 2 on input A, path 1 on input B).
constexpr uint8_t dualDivider = 0xC0;
constexpr uint16_t p2Distxf22 = 0xF746, p2Distxcfg = 0xF742;
constexpr uint16_t p1Distxf22 = 0xF706, p1Distxcfg = 0xF702;
// The single-path chips' divider and control.
constexpr uint16_t f22tx = 0xF1A9, distxctl = 0xF1A0;
} // namespace

std::vector<ToneWrite> ToneWrites(uint8_t nimKind, ToneInput input, bool on)
{
    const uint8_t control = on ? toneOn : toneOff;
    if (nimKind >= 5 && nimKind <= 7) {
        if (input == ToneInput::A)
            return {{p2Distxf22, dualDivider}, {p2Distxcfg, control}};
        return {{p1Distxf22, dualDivider}, {p1Distxcfg, control}};
    }
    if (input == ToneInput::B)
        return {};
    // The 16 MHz crystal of the STV0903 and STV0913 modules; 27 MHz on the Eardatek's STB6100 module.
    switch (nimKind) {
    case 1:
    case 2:
        return {{f22tx, 0x71}, {distxctl, control}};
    case 3:
        return {{f22tx, 0xC0}, {distxctl, control}};
    default:
        return {};
    }
}

} // namespace ondrel::rendaxtest
