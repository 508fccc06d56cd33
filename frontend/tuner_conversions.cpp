/*
 * Turns control positions into tuner values and back with lookups and integer formulas, without
 * touching hardware or keeping state. Most conversions come in pairs that must stay inverse to
 * each other, so a changed offset or bit position has to change on both sides. TunerOfKind gives
 * the type that selects the gain and bandwidth formulas.
 */
#include "frontend/tuner_conversions.h"

namespace ondrel::frontend {

TunerType TunerOfKind(uint8_t nimKind)
{
    switch (nimKind) {
    case 1:
    case 4:
        return TunerType::Stv6110;
    case 2:
    case 7:
        return TunerType::Stv6111;
    case 3:
        return TunerType::Stb6100;
    case 5:
    case 6:
        return TunerType::Stv6120;
    default:
        return TunerType::None;
    }
}

BarSetting GainBarSetting(TunerType tuner)
{
    if (tuner == TunerType::Stb6100)
        return {2, 14, 7};
    return {0, 8, 0};
}

std::optional<int> GainDbOfBar(TunerType tuner, int position)
{
    switch (tuner) {
    case TunerType::Stv6110:
    case TunerType::Stv6120:
        return 2 * position;
    case TunerType::Stb6100:
        // Position 7 is 0 dB, so the range 2..14 spans -10 to 14 dB.
        return 2 * position - 14;
    default:
        return std::nullopt;
    }
}

std::optional<int> GainBarOfDb(TunerType tuner, int db)
{
    // Integer division in C++ truncates toward zero.
    switch (tuner) {
    case TunerType::Stv6110:
    case TunerType::Stv6120:
        return db / 2;
    case TunerType::Stb6100:
        // -10 dB gives -5 + 7 = 2; the odd -9 dB gives -4 + 7 = 3.
        return db / 2 + 7;
    default:
        return std::nullopt;
    }
}

int BandwidthMhzOfBar(TunerType tuner, int position)
{
    return 2 * position + (tuner == TunerType::Stv6111 ? 12 : 10);
}

int BandwidthBarOfMhz(TunerType tuner, uint8_t mhz)
{
    // 45 MHz gives 22 - 5 = 17, and step 17 asks for 44 MHz: an odd value loses its last
    // megahertz.
    return ((mhz >> 1) & 0x7F) - (tuner == TunerType::Stv6111 ? 6 : 5);
}

uint8_t Stv6120Reg10(uint8_t read, const Stv6120Switches& s)
{
    return static_cast<uint8_t>((read & 0xC0) | (s.Path1 ? 0x01 : 0) | (s.Path2 ? 0x02 : 0) | (s.LNAA ? 0x04 : 0)
        | (s.LNAB ? 0x08 : 0) | (s.LNAC ? 0x10 : 0) | (s.LNAD ? 0x20 : 0));
}

Stv6120Switches Stv6120SwitchesOf(uint8_t reg10)
{
    return {(reg10 & 0x01) != 0, (reg10 & 0x02) != 0, (reg10 & 0x04) != 0,
            (reg10 & 0x08) != 0, (reg10 & 0x10) != 0, (reg10 & 0x20) != 0};
}

uint8_t Stv6120Reg9(uint8_t read, int path1Item, int path2Item)
{
    // Items 0 and 1 become 1 and 2, so path 1 at item 0 and path 2 at item 1 give 1 | (2 << 2) =
    // 0x09.
    const auto field = [](int item) { return static_cast<uint8_t>((item + 1) & 0x03); };
    return static_cast<uint8_t>((read & 0xF0) | field(path1Item) | (field(path2Item) << 2));
}

int RfInputItemOfField(uint8_t field)
{
    return static_cast<int>(field & 0x03) - 1;
}

std::optional<int> LnbVoltageItem(uint8_t volts)
{
    switch (volts) {
    case 0:
        return 0;
    case 13:
        return 1;
    case 18:
        return 2;
    default:
        return std::nullopt;
    }
}

} // namespace ondrel::frontend
