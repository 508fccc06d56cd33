// The spectrum bars: where the bars and their separators, caps and segments fall, how values are
// limited, and defined pictures for every bar count, bar number and range a program can write.
#include "widgets/spectrum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace ondrel::widgets;

namespace {

// Gives pixels as TColor, the form the spectrum's own colour properties use.
TColor at(const QImage& image, int x, int y)
{
    return FromQRgb(image.pixel(x, y));
}

// Eight plain bars (no segments, no cap) on a 63 × 100 face: one percent is one row.
struct EightBars {
    // Both ranges used in these tests, 0 to 64 and -64 to 0, can be reached from the default 0 to
    // 100 without either setter limiting its value.
    explicit EightBars(int min = 0, int max = 64)
    {
        bars.resize(63, 100);
        bars.SetNumberOfChannels(8);
        bars.SetUseLed(false);
        bars.SetTopSize(0);
        bars.SetMin(min);
        bars.SetMax(max);
    }
    // Rows lit in bar column x, counted from the bottom.
    int litRows(int x)
    {
        const QImage image = bars.render();
        int rows = 0;
        while (rows < image.height() && at(image, x, image.height() - 1 - rows) == clLime)
            ++rows;
        return rows;
    }
    TzcSpectrum bars;
};

} // namespace

TEST(Spectrum, NewDisplayHasTheDocumentedDefaults)
{
    TzcSpectrum s;
    EXPECT_TRUE(s.UseSep());
    EXPECT_TRUE(s.UseLed());
    EXPECT_EQ(s.BarColor(), RGBColor(0, 255, 0));
    EXPECT_EQ(s.BarOffColor(), RGBColor(0, 128, 0));
    EXPECT_EQ(s.TopColor(), RGBColor(255, 255, 0));
    EXPECT_EQ(s.TopSize(), 2);
    EXPECT_EQ(s.NumberOfChannels(), 20);
    EXPECT_EQ(s.FaceColor(), clBlack);
    EXPECT_EQ(s.Min(), 0);
    EXPECT_EQ(s.Max(), 100);
    EXPECT_EQ(s.size(), QSize(100, 100));
    // The width of 100 shared by 20 bars gives 5.0, and a percent is a hundredth of the height.
    // Both follow the size, as the values after the resize show: 20 / 20 = 1.0 and 35 / 100 =
    // 0.35.
    EXPECT_DOUBLE_EQ(s.BarWidth(), 5.0);
    EXPECT_DOUBLE_EQ(s.PercentHeight(), 1.0);
    // Bars are numbered from 1 to 100, and values exist for all of them, not just for the 20
    // shown.
    for (int n = 1; n <= 100; ++n)
        ASSERT_EQ(s.GetChannel(n), 0);
    s.resize(5, 5);
    EXPECT_EQ(s.size(), QSize(20, 35)) << "at least 20 wide and 35 high";
    EXPECT_DOUBLE_EQ(s.BarWidth(), 1.0);
    EXPECT_DOUBLE_EQ(s.PercentHeight(), 0.35);
}

TEST(Spectrum, EightBarsOn63PixelsStartAtWholeMultiplesOfTheirWidth)
{
    EightBars b;
    for (int n = 1; n <= 8; ++n)
        b.bars.SetChannel(n, 64);
    const QImage image = b.bars.render();
    for (int i = 0; i < 8; ++i) {
        // 63 / 8 = 7.875, and the multiples are cut off only at the end, so the bars start at 0,
        // 7, 15, 23, 31, 39, 47 and 55 and are 7 or 8 columns wide. Adding up a width already cut
        // to 7 would end at 56 and leave a gap on the right.
        const int x1 = int(std::trunc(i * 7.875));
        const int next = int(std::trunc((i + 1) * 7.875));
        for (int x = x1; x < next - 1; ++x)
            ASSERT_EQ(at(image, x, 50), clLime) << "bar " << i << " column " << x;
        // The separator takes the last column of the bar itself, so switching it off widens the
        // bar without moving any start.
        EXPECT_EQ(at(image, next - 1, 50), clBlack) << "separator of bar " << i;
    }

    // Without separators the bars touch.
    b.bars.SetUseSep(false);
    const QImage joined = b.bars.render();
    for (int x = 0; x < 63; ++x)
        ASSERT_EQ(at(joined, x, 50), clLime) << x;
}

TEST(Spectrum, SetChannelLimitsToTheRangeAndSetAllChannelDoesNot)
{
    EightBars b;
    b.bars.SetChannel(1, -20);
    b.bars.SetChannel(2, 500);
    b.bars.SetChannel(3, 32);
    EXPECT_EQ(b.bars.GetChannel(1), 0);
    EXPECT_EQ(b.bars.GetChannel(2), 64);
    EXPECT_EQ(b.litRows(1), 0) << "below Min: empty";
    EXPECT_EQ(b.litRows(9), 100) << "above Max: full";
    // 32 of 64 is 50 percent, and on this face that is 50 rows.
    EXPECT_EQ(b.litRows(17), 50);

    SpectrumArray values{};
    // Array index 0 is bar 1. These values bypass the limit in SetChannel, so drawing has to clip
    // them; the integer extremes show that scaling does not wrap round to the wrong end.
    values[0] = 1'000'000;
    values[1] = -1'000'000;
    values[2] = std::numeric_limits<int32_t>::max();
    values[3] = std::numeric_limits<int32_t>::min();
    b.bars.SetAllChannel(values);
    EXPECT_EQ(b.bars.GetChannel(1), 1'000'000) << "kept as given";
    EXPECT_EQ(b.bars.GetChannel(4), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(b.litRows(1), 100) << "overshoot is clipped at the top";
    EXPECT_EQ(b.litRows(9), 0);
    EXPECT_EQ(b.litRows(17), 100);
    EXPECT_EQ(b.litRows(25), 0);
}

TEST(Spectrum, ChangingTheRangeKeepsTheBarsAndLimitsTheirValues)
{
    EightBars b;
    b.bars.SetChannel(1, 60);
    b.bars.SetChannel(2, 10);
    // The stored values are limited as well, so the 60 becomes 32 for good and widening the range
    // later would not bring it back.
    b.bars.SetMax(32);
    EXPECT_EQ(b.bars.GetChannel(1), 32);
    EXPECT_EQ(b.bars.GetChannel(2), 10);
    EXPECT_EQ(b.litRows(1), 100);
    // 10 * 100 / 32 = 31.25, and the part row is dropped.
    EXPECT_EQ(b.litRows(9), 31) << "10 of 0…32 is 31 %";
    EXPECT_EQ(b.litRows(5), 100) << "the bar stays where it was";

    // Min stops at 32 - 1 = 31, which also lifts bar 2 from 10 to 31.
    b.bars.SetMin(40);
    EXPECT_EQ(b.bars.Min(), 31) << "a Min above Max lands one below it";
    EXPECT_EQ(b.bars.GetChannel(2), 31);
    // Min is 31 by now, so Max ends at 31 + 1 = 32.
    b.bars.SetMax(0);
    EXPECT_EQ(b.bars.Max(), 32) << "a Max below Min lands one above it";

    // The window's second display: −64…0.
    EightBars negative(-64, 0);
    negative.bars.SetChannel(1, -32);
    // The height depends on the distance from Min: (-32 + 64) / 64 is half, although the value is
    // negative.
    EXPECT_EQ(negative.litRows(1), 50);
}

TEST(Spectrum, CapLiesInsideTheTopOfTheBarAndSegmentsDarkenOddRows)
{
    TzcSpectrum s;
    s.resize(63, 100);
    s.SetNumberOfChannels(8);
    s.SetChannel(1, 50);
    QImage image = s.render();
    // Top of bar 1 at row 50: cap rows 50 and 51, segment rows (odd) in the face colour.
    EXPECT_EQ(at(image, 2, 50), clYellow);
    // Row 51 belongs to the two-row cap but shows the face colour, so segments win over the cap on
    // odd rows. A cap of one row starting on an odd row would not be seen.
    EXPECT_EQ(at(image, 2, 51), clBlack);
    EXPECT_EQ(at(image, 2, 52), clLime);
    EXPECT_EQ(at(image, 2, 53), clBlack);
    // Above the bar's top the same segment pattern goes on in BarOffColor.
    EXPECT_EQ(at(image, 2, 48), RGBColor(0, 128, 0)) << "unlit segment above the bar";
    EXPECT_EQ(at(image, 2, 49), clBlack);

    s.SetTopSize(0);
    image = s.render();
    EXPECT_EQ(at(image, 2, 50), clLime) << "no cap";
    s.SetTopSize(255);
    image = s.render();
    // Row 98 is checked because it is even; row 99 would be a dark segment row whatever the cap
    // does.
    EXPECT_EQ(at(image, 2, 98), clYellow) << "a cap taller than the bar runs off the bottom";
}

TEST(Spectrum, EveryWritableSettingDrawsADefinedPicture)
{
    struct Case {
        const char* name;
        int count;
        int channel;
        int min, max;
        int value;
        int expectLitColumnRows; // rows lit in column 0, or −1 when column 0 is no bar
        int expectRead;          // GetChannel(channel) afterwards
    };
    // Bar numbers count by their low 7 bits: 128 becomes 0, while 129 and -127 both become 1.
    // Numbers 0 and 101 lie outside 1 to 100, so writes to them are dropped and reads give 0. With
    // no bars drawn, bar 1 still keeps its 64.
    const Case cases[] = {
        {"bar number 0 is ignored", 8, 0, 0, 64, 64, 0, 0},
        {"bar number 101 is ignored", 8, 101, 0, 64, 64, 0, 0},
        {"bar number 128 is bar 0: ignored", 8, 128, 0, 64, 64, 0, 0},
        {"bar number 129 is bar 1", 8, 129, 0, 64, 64, 100, 64},
        {"negative bar number: low 7 bits", 8, -127, 0, 64, 64, 100, 64},
        {"no bars for a count of 0", 0, 1, 0, 64, 64, -1, 64},
        {"no bars for a count of 128", 128, 1, 0, 64, 64, -1, 64},
        {"count 127 draws 100 bars", 127, 1, 0, 64, 64, 100, 64},
        {"Min = Max, value at Min: empty", 8, 1, 5, 5, 5, 0, 5},
        {"full int range, value at the top", 8, 1, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(),
         std::numeric_limits<int>::max(), 100, std::numeric_limits<int>::max()},
    };
    for (const Case& c : cases) {
        TzcSpectrum s;
        s.resize(100, 100);
        // Segments, separators and cap are all off, so column 0 shows plain lit rows even when
        // many bars make the first one very narrow.
        s.SetUseLed(false);
        s.SetUseSep(false);
        s.SetTopSize(0);
        s.SetNumberOfChannels(uint8_t(c.count));
        // Max is written first so that Min is compared with the wanted end and not the default
        // 100. The repeat covers a Max below the default Min of 0: -10, say, would first be held
        // at 1 and is accepted only once Min has moved down.
        s.SetMax(c.max);
        s.SetMin(c.min);
        s.SetMax(c.max);
        s.SetChannel(c.channel, c.value);
        EXPECT_EQ(s.GetChannel(c.channel), c.expectRead) << c.name;
        const QImage image = s.render();
        int lit = 0;
        // The test lit < 100 comes first, so a column lit to the top ends the loop before a row
        // above the image is read.
        while (lit < 100 && at(image, 0, 99 - lit) == clLime)
            ++lit;
        // For a display without bars the whole face is checked, since a lit pixel in another
        // column would be just as wrong.
        if (c.expectLitColumnRows < 0) {
            for (int y = 0; y < 100; ++y)
                for (int x = 0; x < 100; ++x)
                    ASSERT_EQ(at(image, x, y), clBlack) << c.name;
        } else {
            EXPECT_EQ(lit, c.expectLitColumnRows) << c.name;
        }
    }

    // Min = Max reached by writing Max with Min's value: full above it.
    TzcSpectrum s;
    s.SetUseLed(false);
    s.SetTopSize(0);
    s.SetMin(5);
    s.SetMax(5);
    ASSERT_EQ(s.Max(), 5);
    SpectrumArray values{};
    values[0] = 6;
    // SetChannel would limit the 6 to Max, so the bulk setter is the way to get a value above an
    // empty range.
    s.SetAllChannel(values);
    // The default bars are 5 columns wide with the separator in column 4, so column 1 is inside
    // bar 1; lime in row 0 means that the bar reaches the top.
    EXPECT_EQ(at(s.render(), 1, 0), clLime);
}
