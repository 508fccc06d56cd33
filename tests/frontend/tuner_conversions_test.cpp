// The tuner controls' arithmetic: tuner by module kind, gain and bandwidth steps per tuner in both
// directions, and the STV6120 switch and input registers.
#include "frontend/tuner_conversions.h"

#include <gtest/gtest.h>

#include <optional>

using namespace ondrel::frontend;

namespace {

// These four names keep the case tables below short; TunerType::None is spelled out where it is
// expected.
constexpr TunerType Stv6110 = TunerType::Stv6110;
constexpr TunerType Stv6111 = TunerType::Stv6111;
constexpr TunerType Stb6100 = TunerType::Stb6100;
constexpr TunerType Stv6120 = TunerType::Stv6120;

} // namespace

TEST(TunerConversions, EachKindHasItsTuner)
{
    // The index is the module kind: 1 and 4 share the STV6110, 2 and 7 the STV6111, 5 and 6 the
    // STV6120. Kind 8, just past the last module, must already give None.
    const TunerType byKind[] = {TunerType::None, Stv6110, Stv6111, Stb6100, Stv6110, Stv6120, Stv6120, Stv6111,
                                TunerType::None};
    for (uint8_t kind = 0; kind < std::size(byKind); ++kind)
        EXPECT_EQ(TunerOfKind(kind), byKind[kind]) << int(kind);
    EXPECT_EQ(TunerOfKind(255), TunerType::None);
}

TEST(TunerConversions, GainBarStartsPerTuner)
{
    // The three numbers are minimum, maximum and start position. The STB6100 bar starts at 7
    // because that position is 0 dB, as position 0 is for the STV6110 and STV6120.
    EXPECT_EQ(GainBarSetting(Stb6100), (BarSetting{2, 14, 7}));
    for (TunerType t : {Stv6110, Stv6111, Stv6120})
        EXPECT_EQ(GainBarSetting(t), (BarSetting{0, 8, 0}));
}

TEST(TunerConversions, GainBarToDecibels)
{
    struct Case {
        TunerType tuner;
        int bar;
        std::optional<int> db;
    };
    // One bar step is 2 dB. The STB6100 counts from 7, so bar 2 gives (2 - 7) * 2 = -10. An empty
    // result means the tuner has no gain to set.
    for (const Case c : {Case{Stv6110, 0, 0}, Case{Stv6110, 8, 16}, Case{Stv6120, 3, 6}, Case{Stv6120, 8, 16},
             Case{Stb6100, 2, -10}, Case{Stb6100, 7, 0}, Case{Stb6100, 14, 14}, Case{Stv6111, 4, std::nullopt}})
        EXPECT_EQ(GainDbOfBar(c.tuner, c.bar), c.db) << int(c.tuner) << " bar " << c.bar;
}

TEST(TunerConversions, DecibelsToGainBarTruncateTowardZero)
{
    struct Case {
        TunerType tuner;
        int db;
        std::optional<int> bar;
    };
    // The division by 2 comes before the STB6100's 7 is added: -11 / 2 = -5, and -5 + 7 = 2.
    for (const Case c : {Case{Stv6110, 0, 0}, Case{Stv6110, 16, 8}, Case{Stv6110, 5, 2}, Case{Stv6120, 15, 7},
             Case{Stb6100, 3, 8}, Case{Stb6100, -10, 2}, Case{Stb6100, 14, 14},
             Case{Stb6100, -3, 6}, // -3 div 2 = -1, not -2
             Case{Stb6100, -11, 2}, Case{Stv6111, 10, std::nullopt}})
        EXPECT_EQ(GainBarOfDb(c.tuner, c.db), c.bar) << int(c.tuner) << " " << c.db << " dB";
}

TEST(TunerConversions, BandwidthBarToMegahertz)
{
    struct Case {
        TunerType tuner;
        int bar;
        int mhz;
    };
    // A step is 2 MHz from a base of 10, or 12 for the STV6111: 10 + 2 * 31 = 72 and 12 + 2 * 44 =
    // 100.
    for (const Case c : {Case{Stv6110, 0, 10}, Case{Stv6110, 31, 72}, Case{Stv6120, 31, 72}, Case{Stb6100, 5, 20},
             Case{Stv6111, 0, 12}, Case{Stv6111, 44, 100}})
        EXPECT_EQ(BandwidthMhzOfBar(c.tuner, c.bar), c.mhz) << int(c.tuner) << " bar " << c.bar;
}

TEST(TunerConversions, MegahertzToBandwidthBar)
{
    struct Case {
        TunerType tuner;
        uint8_t mhz;
        int bar;
    };
    // The result is not limited to the bar: 255 MHz gives (255 - 12) / 2 = 121, far above the top
    // position 44.
    for (const Case c : {Case{Stv6110, 72, 31}, Case{Stv6110, 10, 0}, Case{Stv6110, 11, 0}, Case{Stv6120, 30, 10},
             Case{Stb6100, 20, 5}, Case{Stv6111, 100, 44}, Case{Stv6111, 12, 0},
             Case{Stv6110, 0, -5}, // below the bar's range: the bar clamps
             Case{Stv6111, 255, 121}})
        EXPECT_EQ(BandwidthBarOfMhz(c.tuner, c.mhz), c.bar) << int(c.tuner) << " " << int(c.mhz) << " MHz";
}

TEST(TunerConversions, BarAndMegahertzRoundTripOverTheWholeBar)
{
    for (TunerType t : {Stv6110, Stv6120, Stb6100})
        for (int bar = 0; bar <= 31; ++bar)
            EXPECT_EQ(BandwidthBarOfMhz(t, static_cast<uint8_t>(BandwidthMhzOfBar(t, bar))), bar);
    for (int bar = 0; bar <= 44; ++bar)
        EXPECT_EQ(BandwidthBarOfMhz(Stv6111, static_cast<uint8_t>(BandwidthMhzOfBar(Stv6111, bar))), bar);
}

TEST(TunerConversions, Stv6120SwitchRegisterKeepsItsTopBits)
{
    Stv6120Switches s;
    s.Path2 = true;
    s.LNAC = true;
    // Only bits 6 and 7 of the old value survive; path 2 is bit 1 and LNA C bit 4, so 0x1A becomes
    // 0x12 and 0xFF becomes 0xC0 + 0x12.
    EXPECT_EQ(Stv6120Reg10(0x1A, s), 0x12);
    EXPECT_EQ(Stv6120Reg10(0xFF, s), 0xD2);
    EXPECT_EQ(Stv6120Reg10(0x00, Stv6120Switches{true, true, true, true, true, true}), 0x3F);
    // The switches are listed from bit 0 upward: the low six bits of 0xDA are 01 1010, so the
    // second, fourth and fifth are on.
    EXPECT_EQ(Stv6120SwitchesOf(0xDA), (Stv6120Switches{false, true, false, true, true, false}));
    EXPECT_EQ(Stv6120SwitchesOf(0x25), (Stv6120Switches{true, false, true, false, false, true}));
}

TEST(TunerConversions, Stv6120InputRegisterFromTheRadioItems)
{
    // Each radio item is stored as item + 1, path 1 in bits 0-1 and path 2 in bits 2-3, under a
    // kept high nibble: items 1 and 0 give 2 + (1 << 2) = 6.
    EXPECT_EQ(Stv6120Reg9(0xF4, 1, 0), 0xF6); // input B
    EXPECT_EQ(Stv6120Reg9(0xF4, 0, 1), 0xF9); // input A
    EXPECT_EQ(Stv6120Reg9(0x0F, -1, -1), 0x00); // no selection: field 0
    for (uint8_t field = 0; field < 4; ++field)
        EXPECT_EQ(RfInputItemOfField(field), field - 1);
}

TEST(TunerConversions, LnbVoltageItems)
{
    EXPECT_EQ(LnbVoltageItem(0), 0);
    EXPECT_EQ(LnbVoltageItem(13), 1);
    EXPECT_EQ(LnbVoltageItem(18), 2);
    // Other voltages give no item at all, so a caller can tell them from item 0, which stands for
    // 0 V.
    for (uint8_t other : {1, 12, 14, 17, 19, 255})
        EXPECT_EQ(LnbVoltageItem(other), std::nullopt) << int(other);
}
