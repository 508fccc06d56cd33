// The measurement and decoder rules as tables: C/N texts and meter, margin, RF level, error gauges and
// sources, the C/N need of a code rate or MODCOD, the found texts, the loop presets, the tone's image.
#include "frontend/cn_needed.h"
#include "frontend/cn_tone.h"
#include "frontend/decoder_rules.h"
#include "frontend/measurement_rules.h"

#include "widgets/wave_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace ondrel::testing {
namespace {

using frontend::CnReading;
using frontend::MarginDisplay;

// The C/N goes in as tenths of a dB, and each reading has its own rule for text and meter. The two
// DVB-S2 readings give the meter the tenths as they are, while the two DVB-S readings round it to
// whole dB, so 149 shows as 14.9dB but puts the meter at 15.0. The STV0910 texts have no space
// before the unit; the other two do.
TEST(CnDisplay, TextAndMeterByReading)
{
    struct Case {
        CnReading reading;
        int32_t cn;
        const char* text;
        double meter;
    };
    // The rows sit on both sides of the point where a text drops its decimals: 15 for DvbS2, 150
    // for DvbSStv0910 and 10 for DvbS. A changed comparison there fails one row of the pair.
    const Case cases[] = {
        {CnReading::DvbS2Stv0910, 123, "12.3dB", 12.3},
        {CnReading::DvbS2Stv0910, 1, "0.1dB", 0.1},
        {CnReading::DvbS2, 14, "1.4 dB", 1.4},   // tenths below 1.5 dB
        {CnReading::DvbS2, 15, "2 dB", 1.5},     // whole dB from 1.5: Round(1.5) = 2, halves to even
        {CnReading::DvbS2, 25, "2 dB", 2.5},     // Round(2.5) = 2
        {CnReading::DvbS2, 123, "12 dB", 12.3},
        {CnReading::DvbSStv0910, 149, "14.9dB", 15.0}, // the meter in whole dB
        {CnReading::DvbSStv0910, 150, "15dB", 15.0},
        {CnReading::DvbS, 9, "0.9 dB", 1.0},
        {CnReading::DvbS, 10, "1 dB", 1.0},
        {CnReading::DvbS, 125, "12 dB", 12.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(frontend::CnText(c.reading, c.cn), c.text);
        EXPECT_DOUBLE_EQ(frontend::CnMeterValue(c.reading, c.cn), c.meter);
    }
    // The first argument is true for DVB-S2 and the second is the module kind. Kinds 5 and 7 take
    // the STV0910 readings, kinds 1 and 3 the others.
    EXPECT_EQ(frontend::CnReadingOf(true, 5), CnReading::DvbS2Stv0910);
    EXPECT_EQ(frontend::CnReadingOf(true, 3), CnReading::DvbS2);
    EXPECT_EQ(frontend::CnReadingOf(false, 7), CnReading::DvbSStv0910);
    EXPECT_EQ(frontend::CnReadingOf(false, 1), CnReading::DvbS);
}

// The range has a dead band: 160 tenths or more asks for 45, under 150 asks for 15, and between
// them nullopt means leave the range alone. A carrier wavering around 15 dB therefore does not
// make the scale jump.
TEST(CnDisplay, MeterRangeAndCorrections)
{
    EXPECT_EQ(frontend::CnMeterMaximum(160), 45.0);
    EXPECT_EQ(frontend::CnMeterMaximum(159), std::nullopt); // 15.0 to 15.9 dB keep the range: 155 keeps 45
    EXPECT_EQ(frontend::CnMeterMaximum(150), std::nullopt);
    EXPECT_EQ(frontend::CnMeterMaximum(149), 15.0);
    // Both DVB-S readings move the range even with the flag false. For DVB-S2 the flag counts only
    // with the STV0910 reading; plain DvbS2 leaves the range alone even with it true.
    EXPECT_TRUE(frontend::CnMeterRangeFollows(CnReading::DvbS, false));
    EXPECT_TRUE(frontend::CnMeterRangeFollows(CnReading::DvbSStv0910, false));
    EXPECT_FALSE(frontend::CnMeterRangeFollows(CnReading::DvbS2Stv0910, false));
    EXPECT_TRUE(frontend::CnMeterRangeFollows(CnReading::DvbS2Stv0910, true));
    EXPECT_FALSE(frontend::CnMeterRangeFollows(CnReading::DvbS2, true));

    struct Case {
        CnReading reading;
        uint8_t reference, modcod;
        uint32_t rate;
        int32_t in, out;
    };
    // A correction needs both the DvbS2 reading and reference 87. MODCOD 18 is divided by 1.2
    // whatever the rate, here 120 / 1.2 = 100 at 4 MS/s, while MODCOD 17 is corrected only under 1
    // MS/s, with 1,000,000 itself already outside.
    const Case cases[] = {
        {CnReading::DvbS2, 87, 18, 4'000'000, 120, 100},  // 16APSK: / 1.2
        {CnReading::DvbS2, 87, 17, 999'999, 107, 100},    // below 1 MS/s: / 1.07
        {CnReading::DvbS2, 87, 17, 1'000'000, 107, 107},
        {CnReading::DvbS2, 56, 18, 250'000, 120, 120},    // another reference: kept
        {CnReading::DvbS2Stv0910, 87, 18, 250'000, 120, 120},
        {CnReading::DvbS, 87, 18, 250'000, 120, 120},
    };
    for (const Case& c : cases)
        EXPECT_EQ(frontend::CorrectedCnTenths(c.reading, c.in, c.reference, c.modcod, c.rate), c.out)
            << int(c.modcod) << " at " << c.rate;
}

TEST(CnDisplay, MarginOverTheNeed)
{
    using V = MarginDisplay::Vber;
    // The flags are the FEC lock, whether the need could be read, and DVB-S2 against DVB-S. The
    // last decides what happens to the error gauge: without FEC only DVB-S2 hides it, and with a
    // met need DVB-S2 shows it while DVB-S keeps it as it is.
    struct Case {
        const char* name;
        bool fec, known, s2;
        int32_t cn;
        double need;
        MarginDisplay shown;
    };
    const Case cases[] = {
        {"no FEC, DVB-S", false, true, false, 120, 4.0, {}},
        {"no FEC, DVB-S2", false, true, true, 120, 4.0, {false, std::nullopt, false, V::Hide}},
        {"need unreadable", true, false, true, 120, 4.0, {}},
        {"above", true, true, true, 120, 4.03, {true, "D8", false, V::ShowGauge}},
        {"above, DVB-S", true, true, false, 120, 4.2, {true, "D8", false, V::Keep}},
        {"equal", true, true, false, 66, 6.6, {true, "D0", false, V::Keep}},
        {"half to even", true, true, false, 75, 5.0, {true, "D2", false, V::Keep}},
        {"just under", true, true, false, 66, 6.62, {true, std::nullopt, true, V::ShowGauge}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(frontend::MarginOf(c.fec, c.known, c.s2, c.cn, c.need), c.shown);
    }
}

// The rows fit minus a tenth of the level, plus the rounded AGC2 tenths, plus an offset for the
// kind. Both rows of kind 3 agree on 13: -64 + 13 = -51 without AGC2, and -77 - 6 + 13 = -70 with
// it. A missing AGC2 gain still yields a level.
TEST(RfLevel, AgcGainsToDbm)
{
    struct Case {
        uint8_t kind;
        int32_t level;
        uint16_t agc1;
        std::optional<int32_t> agc2;
        int dbm;
    };
    const Case cases[] = {
        {5, 590, 30000, -200, -50}, // above 10 the AGC2 gain is left out
        {1, 430, 38654, 0, -35},
        {3, 640, 11, -60, -51},
        {3, 770, 10, -60, -70},    // 10 adds the AGC2 gain
        {7, 700, 0, -125, -93},    // Round(-12.5) = -12
        {6, 300, 0, std::nullopt, -31},
        {2, 710, 0, -75, -71},     // Round(-7.5) = -8
    };
    for (const Case& c : cases)
        EXPECT_EQ(frontend::RfLevelDbm(c.kind, c.level, c.agc1, c.agc2), c.dbm) << "kind " << int(c.kind);
    // An empty result means the kind has no automatic gain, so it must be tested before low or
    // high is read.
    EXPECT_FALSE(frontend::AutoGainEnds(2));
    EXPECT_FALSE(frontend::AutoGainEnds(5));
    EXPECT_EQ(frontend::AutoGainEnds(4)->high, 8);
    EXPECT_EQ(frontend::AutoGainEnds(3)->low, 2);
    // Either condition is enough to raise: AGC2 above its threshold (301 over 300), or AGC1 under
    // the low offset plus 100 (99 with offset 0). At exactly 300 and 100 neither holds.
    EXPECT_TRUE(frontend::RaiseBasebandGain(5000, 301, 300, 0));
    EXPECT_TRUE(frontend::RaiseBasebandGain(99, 0, 300, 0));
    EXPECT_FALSE(frontend::RaiseBasebandGain(100, 300, 300, 0));
    EXPECT_TRUE(frontend::LowerBasebandGain(40001, 40000));
    EXPECT_FALSE(frontend::LowerBasebandGain(40000, 40000));
}

// The single-path count comes from the low byte alone, 255 x 20 = 5100, so 0x12 in the high byte
// must not change it. From kind 5 the two bytes form one 16-bit number.
TEST(ErrorCounts, LdpcCountGaugeAndSources)
{
    EXPECT_EQ(frontend::LdpcErrorCount(1, 0x12, 255), 5100u); // the low byte x 20 on the single-path chips
    EXPECT_EQ(frontend::LdpcErrorCount(5, 0x12, 0x34), 0x1234u);
    // The gauge is the count as a percentage of 6480, cut rather than rounded: 5100 gives 78.7 and
    // shows 78, 6479 shows 99. From 6480 up it stays at 100, even for the largest 32-bit count.
    EXPECT_EQ(frontend::LdpcErrorGauge(5100), 78);
    EXPECT_EQ(frontend::LdpcErrorGauge(6479), 99);
    EXPECT_EQ(frontend::LdpcErrorGauge(6480), 100);
    EXPECT_EQ(frontend::LdpcErrorGauge(0xFFFFFFFF), 100);

    // The index is the button's place in the error type group, with a separate name list for each
    // standard. An index outside the list, such as the -1 of a group with nothing chosen, gives no
    // name.
    EXPECT_EQ(frontend::ErrorSourceName(false, 0), "bit errors");
    EXPECT_EQ(frontend::ErrorSourceName(false, 4), "-------");
    EXPECT_EQ(frontend::ErrorSourceName(false, 10), "packet err#");
    EXPECT_EQ(frontend::ErrorSourceName(true, 0), "------");
    EXPECT_EQ(frontend::ErrorSourceName(true, 1), "LDPC err");
    EXPECT_EQ(frontend::ErrorSourceName(true, 11), "bad dfm+syncdUP");
    EXPECT_EQ(frontend::ErrorSourceName(true, 15), "packet rate");
    EXPECT_FALSE(frontend::ErrorSourceName(true, 16));
    EXPECT_FALSE(frontend::ErrorSourceName(false, -1));
}

TEST(CnNeed, OfRateTextAndModcod)
{
    // The setting's name ends in the two digits of the rate. 4/5 is no DVB-S code rate, so it has
    // no setting.
    EXPECT_EQ(frontend::CnSettingOfRate("3/4"), "CNRmini_S_34");
    EXPECT_EQ(frontend::CnSettingOfRate("7/8"), "CNRmini_S_78");
    EXPECT_FALSE(frontend::CnSettingOfRate("4/5"));
    // The number may have a space before it and before the unit, and may be negative. The decimal
    // mark has to be a point and the whole text must parse, so 1.7.1dB is refused instead of being
    // read as 1.7.
    EXPECT_EQ(frontend::CnNeededOfText("1.7dB"), 1.7);
    EXPECT_EQ(frontend::CnNeededOfText(" 4.2 dB"), 4.2);
    EXPECT_EQ(frontend::CnNeededOfText("-1dB"), -1.0);
    for (const char* bad : {"dB", "", "x", "1,7dB", "1.7.1dB", "????"})
        EXPECT_FALSE(frontend::CnNeededOfText(bad)) << bad;

    // One correction for each modulation, in the order QPSK, 8PSK, 16APSK, 32APSK. The four values
    // differ so that picking the wrong entry shows up in the sum.
    const std::array<double, 4> adjust{0.5, -0.25, 1.0, 2.0};
    EXPECT_DOUBLE_EQ(*frontend::CnNeededOfModcod(13, {}), 6.62); // 8PSK 2/3
    EXPECT_DOUBLE_EQ(*frontend::CnNeededOfModcod(1, adjust), -2.35 + 0.5);
    EXPECT_DOUBLE_EQ(*frontend::CnNeededOfModcod(0, adjust), 0.5); // dummy frames count as 0 dB of QPSK
    // MODCOD 17 is the last of 8PSK and 18 the first of 16APSK, so the pair fixes where the
    // correction changes. The need falls here from 10.98 to 8.97 because 18 starts again at a
    // lower code rate.
    EXPECT_DOUBLE_EQ(*frontend::CnNeededOfModcod(17, adjust), 10.98 - 0.25);
    EXPECT_DOUBLE_EQ(*frontend::CnNeededOfModcod(18, adjust), 8.97 + 1.0);
    EXPECT_DOUBLE_EQ(*frontend::CnNeededOfModcod(28, adjust), 16.05 + 2.0);
    // DVB-S2 reserves 29 to 31, so there is no need to give.
    for (uint8_t unknown : {29, 30, 31})
        EXPECT_FALSE(frontend::CnNeededOfModcod(unknown, adjust));
    EXPECT_EQ(frontend::CnNeededText(6.62), "6.62 dB");
    EXPECT_EQ(frontend::CnNeededText(-2.35), "-2.35 dB");
}

TEST(DecoderFound, RateFrameAndRollOffTexts)
{
    // The two hex digits of the code are the numerator and denominator of the rate.
    EXPECT_EQ(frontend::DvbSRateText(0x34), "3/4");
    EXPECT_EQ(frontend::DvbSRateText(0x78), "7/8");
    // Bit 0 of the frame type adds the P of pilots and bit 1 turns long frames into short ones.
    EXPECT_STREQ(frontend::FrameSuffix(0), "_L");
    EXPECT_STREQ(frontend::FrameSuffix(1), "_LP");
    EXPECT_STREQ(frontend::FrameSuffix(2), "_S");
    EXPECT_STREQ(frontend::FrameSuffix(3), "_SP");
    struct Case {
        uint8_t tmgobs;
        const char* text; // nullptr: no roll-off
        double rollOff;
    };
    // The top two bits choose the roll-off, 0 to 3 giving 35, 25, 20 and 15. The accepted rows
    // share 0x12 in the lower six bits; one changed bit there, as in 0x13 or 0xB2, leaves no
    // roll-off.
    const Case cases[] = {{0x12, "35", 0.35}, {0x52, "25", 0.25}, {0x92, "20", 0.20}, {0xD2, "15", 0.15},
                          {0x13, nullptr, 0}, {0x92 | 0x20, nullptr, 0}};
    for (const Case& c : cases) {
        const auto r = frontend::RollOffOf(c.tmgobs);
        ASSERT_EQ(r.has_value(), c.text != nullptr) << int(c.tmgobs);
        if (r) {
            EXPECT_STREQ(r->text, c.text);
            EXPECT_DOUBLE_EQ(r->rollOff, c.rollOff);
        }
    }
}

// The first preset is the exponent already in the ACLC value, the low four bits of 0x2B. The
// others depend on modulation and symbol rate, and an empty one means no preset for that
// modulation.
TEST(DecoderFound, LoopPresetsByModulationAndRate)
{
    using P = frontend::LoopPresets;
    struct Case {
        uint8_t modcod;
        uint32_t rate;
        P presets;
    };
    const uint8_t aclc = 0x2B; // e = 11
    // The rate limits belong to the lower band: 100,000 still gives 11 for MODCOD 13 and 100,001
    // gives 8. MODCOD 31 is handled with the 32APSK group although it is reserved.
    const Case cases[] = {
        {7, 250'000, {11, 11, {}, {}, {}}},
        {12, 1'000'001, {11, 10, 8, {}, {}}},
        {17, 4'000'000, {11, 10, 8, {}, {}}}, // 4,000,000 is not above 4,000,000
        {17, 4'000'001, {11, 10, 11, {}, {}}},
        {13, 100'000, {11, 12, 11, {}, {}}},
        {13, 100'001, {11, 12, 8, {}, {}}},
        {18, 1'000'000, {11, {}, 12, 10, {}}},
        {23, 5'000'000, {11, {}, 10, 11, {}}},
        {24, 2'000'000, {11, {}, {}, 10, 10}},
        {28, 5'000'000, {11, {}, {}, 10, 11}},
        {31, 500'000, {11, {}, {}, 12, 10}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(frontend::LoopPresetsOf(c.modcod, c.rate, aclc), c.presets) << int(c.modcod) << " at " << c.rate;
    // The mantissa goes above the four exponent bits: 3 and 14 pack to 0x3E. The BCLC value also
    // has bit 7 set, so 1 and 10 give 0x80 + 0x10 + 0x0A = 0x9A.
    EXPECT_EQ(frontend::AclcValue(3, 14), 0x3E);
    EXPECT_EQ(frontend::BclcValue(1, 10), 0x9A);
}

TEST(CnTone, WaveImage)
{
    // 10.0 dB: 2500 Hz for 80 ms at amplitude 80.
    const auto image = frontend::ToneWave(2500, 80, 80);
    ASSERT_TRUE(image);
    // 11025 samples a second for 80 ms are 882 bytes. The header takes 46 because its format chunk
    // is 18 bytes long, with an empty extension size at its end.
    ASSERT_EQ(image->size(), 46u + 882u);
    // The multi-byte fields are little-endian. The RIFF size 0x0398 is 920, the 928 bytes of the
    // image less the first 8, and the data size 0x0372 is 882.
    const uint8_t header[] = {'R', 'I', 'F', 'F', 0x98, 0x03, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
                              18,  0,   0,   0,   1,    0,    1, 0, 0x11, 0x2B, 0, 0, 0x11, 0x2B, 0, 0,
                              1,   0,   8,   0,   0,    0,    'd', 'a', 't', 'a', 0x72, 0x03, 0, 0};
    EXPECT_EQ(std::memcmp(image->data(), header, sizeof header), 0);
    // Samples swing around 127. Cutting toward zero keeps the peak at 79 instead of 80, hence 127
    // - 79 = 48 and 127 + 79 = 206.
    const auto [low, high] = std::minmax_element(image->begin() + 46, image->end());
    EXPECT_EQ(*low, 48);
    EXPECT_EQ(*high, 206);
    EXPECT_EQ((*image)[46], 127); // sin 0
    EXPECT_EQ((*image)[47], 127 + 79); // Trunc(sin(2 pi 2500 / 11025) x 80) = Trunc(79.2...)

    // The program's own WAVE reader takes it.
    widgets::PcmFormat format;
    std::span<const uint8_t> samples;
    ASSERT_TRUE(widgets::ParseWave(*image, format, samples));
    EXPECT_EQ(format, (widgets::PcmFormat{11025, 1, 8}));
    EXPECT_EQ(samples.size(), 882u);

    // 26.5 dB asks 6625 Hz, above 0.6 x 11025: no tone; 26.4 dB still has one.
    EXPECT_FALSE(frontend::ToneWave(265 * 25, 80, 80));
    // A tenth of a dB is worth 25 Hz, so 264 gives 6600 Hz, just under the limit of 6615.
    EXPECT_TRUE(frontend::ToneWave(264 * 25, 80, 80));
    // Amplitudes beyond a byte's half stay within the byte.
    const auto loud = frontend::ToneWave(2500, 80, 255);
    // 127 + 255 and 127 - 255 both leave the byte's range. They have to be clamped to 255 and 0,
    // since wrapping round would distort the tone.
    EXPECT_EQ(*std::max_element(loud->begin() + 46, loud->end()), 255);
    EXPECT_EQ(*std::min_element(loud->begin() + 46, loud->end()), 0);
}

} // namespace
} // namespace ondrel::testing
