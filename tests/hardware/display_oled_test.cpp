// The OLED driver: its start-up list, the fill, the positions and the text writer, over a recording byte
// writer that feeds a simulated SSD1306 (read back through the fonts).
#include "display_recorder.h"

#include "hardware/displays/display_fonts.h"
#include "hardware/displays/oled.h"
#include "sim/oled_ssd1306.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <span>
#include <string>
#include <vector>

namespace ondrel::testing {
namespace {

using Bytes = std::vector<uint8_t>;
constexpr int Command = 0x00;
constexpr int Data = 0x40;

struct OledRig {
    OledRig() { recorder.display = screen; }
    std::shared_ptr<sim::OledSsd1306> screen = std::make_shared<sim::OledSsd1306>();
    DisplayRecorder recorder;
    hw::Oled oled{recorder.bus()};
};

const Bytes initList = {0xFD, 0x12, 0xAE, 0xD5, 0xA0, 0xA8, 0x3F, 0xD3, 0x00, 0x40, 0xA1, 0xC8,
                        0xDA, 0x12, 0x81, 0xDF, 0xD9, 0x82, 0xDB, 0x20, 0xA4, 0xA6, 0xEE};

// The commands of a fill: per page its page, column 2, then 132 data bytes.
Bytes fillCommands()
{
    Bytes b;
    for (uint8_t page = 0; page < 8; ++page)
        b.insert(b.end(), {static_cast<uint8_t>(0xB0 + page), 0x02, 0x10});
    return b;
}

TEST(Oled, InitSendsItsListClearsAndSwitchesOn)
{
    OledRig r;
    const int64_t start = r.recorder.clock.nowMicros();
    ASSERT_TRUE(r.oled.OledInit());
    Bytes commands = initList;
    const Bytes fill = fillCommands();
    commands.insert(commands.end(), fill.begin(), fill.end());
    commands.push_back(0xAF);
    EXPECT_EQ(r.recorder.values(Command), commands);
    EXPECT_EQ(r.recorder.values(Data), Bytes(8 * 132, 0x00));
    for (const auto& t : r.recorder.transfers)
        EXPECT_EQ(t.device, 0x78);
    // 10 ms before, 100 ms after the clear, and 10 us after each byte.
    EXPECT_GE(r.recorder.clock.nowMicros() - start, 110'000 + 10 * int64_t(r.recorder.transfers.size()));
    EXPECT_TRUE(r.screen->displayOn());
    // The simulated display took the parameters as parameters.
    EXPECT_EQ(r.screen->commands().front(), (sim::OledSsd1306::Command{0xFD, {0x12}}));
}

TEST(Oled, InitStopsOnARefusal)
{
    struct Case {
        const char* name;
        size_t refused; // the transfer refused, and every one after it from that point
        bool laterAnswered;
        Bytes commands; // sent commands, in order (the data of a clear aside)
    };
    Bytes afterThird = {0xFD, 0x12, 0xAE};
    const Bytes fill = fillCommands();
    afterThird.insert(afterThird.end(), fill.begin(), fill.end());
    const Case cases[] = {
        // No display: the unlock command is refused, nothing else is sent (no clear).
        {"no display", 0, false, {0xFD}},
        // A refused command skips the rest of the list; the clear still runs, the display stays off.
        {"third command refused", 2, true, afterThird},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OledRig r;
        r.recorder.acknowledges = [&](size_t n) { return n != c.refused && (c.laterAnswered || n < c.refused); };
        EXPECT_FALSE(r.oled.OledInit());
        EXPECT_EQ(r.recorder.values(Command), c.commands);
        EXPECT_FALSE(r.screen->displayOn());
    }
}

TEST(Oled, ClearZeroesTheWholeMemory)
{
    OledRig r;
    ASSERT_TRUE(r.oled.OledFill(0xA5));
    for (const auto& page : r.screen->memory())
        for (uint8_t b : page)
            ASSERT_EQ(b, 0xA5);
    ASSERT_TRUE(r.oled.OledClear());
    for (const auto& page : r.screen->memory())
        for (uint8_t b : page)
            ASSERT_EQ(b, 0x00);
    EXPECT_EQ(r.screen->dataBytes(), 2u * 8 * 132);
}

TEST(Oled, FillStopsAtTheFirstRefusal)
{
    OledRig r;
    r.recorder.acknowledges = [](size_t n) { return n < 5; }; // page, two columns, two data bytes
    EXPECT_FALSE(r.oled.OledFill(0));
    EXPECT_EQ(r.recorder.transfers.size(), 6u);
}

TEST(Oled, PositionCountsOnTheScreenAndRefusesPlacesOffIt)
{
    OledRig r;
    // Screen column 0 is memory column 2, the first the panel shows; 126 is memory column 128.
    EXPECT_TRUE(r.oled.OledSetPosition(0, 3));
    EXPECT_EQ(r.recorder.values(Command), (Bytes{0xB3, 0x10, 0x02}));
    EXPECT_EQ(r.screen->column(), 2);
    r.recorder.transfers.clear();
    EXPECT_TRUE(r.oled.OledSetPosition(126, 7));
    EXPECT_EQ(r.recorder.values(Command), (Bytes{0xB7, 0x18, 0x00}));
    EXPECT_EQ(r.screen->column(), 128);
    EXPECT_EQ(r.screen->page(), 7);
    r.recorder.transfers.clear();
    EXPECT_FALSE(r.oled.OledSetPosition(0, 8));
    EXPECT_FALSE(r.oled.OledSetPosition(128, 0));
    EXPECT_FALSE(r.oled.OledSetPosition(-1, 0));
    EXPECT_TRUE(r.recorder.transfers.empty());
}

TEST(Oled, SmallFontWrapsBeforeACharacterThatWouldLeaveTheScreen)
{
    struct Case {
        int column;
        int firstPage; // where 'A' lands
        int firstColumn;
    };
    // 'A' fits at 122 (columns 122 to 127); at 123 or 126 it would lose columns, so it starts the next line.
    for (const Case& c : {Case{122, 2, 122}, Case{123, 3, 0}, Case{126, 3, 0}}) {
        SCOPED_TRACE(c.column);
        OledRig r;
        ASSERT_TRUE(r.oled.OledWriteText(c.column, 2, "AB", 1));
        const std::vector<std::string> screen = r.screen->screen();
        const auto a = hw::Glyph6x8('A');
        for (int i = 0; i < 6; ++i)
            for (int bit = 0; bit < 8; ++bit)
                EXPECT_EQ(screen[size_t(c.firstPage * 8 + bit)][size_t(c.firstColumn + i)] == '#', (a[size_t(i)] >> bit & 1) != 0);
        const int bPage = c.firstColumn == 122 ? 3 : c.firstPage;
        const int bColumn = c.firstColumn == 122 ? 0 : 6;
        EXPECT_EQ(r.screen->textAt(bColumn + 2, bPage, 1), "B");
    }
}

// Every column of every glyph lands on the screen: a line of each character written from column 0 wraps
// before any character would leave the panel, and the screen shows every lit pixel of every glyph.
TEST(Oled, EveryGlyphColumnLandsOnTheScreen)
{
    struct Case {
        int font;
        int first, last; // the characters with glyphs
        int width;
        int pages;
    };
    for (const Case& c : {Case{1, hw::Font6x8First, hw::Font6x8Last, 6, 1}, Case{2, hw::Font8x16First, hw::Font8x16Last, 8, 2}}) {
        for (int ch = c.first; ch <= c.last; ++ch) {
            SCOPED_TRACE(std::to_string(c.font) + ": " + std::to_string(ch));
            OledRig r;
            // Two lines' worth: the second line begins after the wrap.
            const int perLine = 128 / c.width;
            ASSERT_TRUE(r.oled.OledWriteText(0, 0, std::string(size_t(perLine + 1), char(ch)), c.font));
            size_t lit = 0;
            const auto glyph = c.font == 1 ? std::span<const uint8_t>(hw::Glyph6x8(uint8_t(ch)))
                                           : std::span<const uint8_t>(hw::Glyph8x16(uint8_t(ch)));
            for (const uint8_t column : glyph)
                lit += size_t(std::popcount(column));
            size_t shown = 0;
            for (const std::string& row : r.screen->screen())
                shown += size_t(std::count(row.begin(), row.end(), '#'));
            size_t stored = 0;
            for (const std::string& row : r.screen->pixels())
                stored += size_t(std::count(row.begin(), row.end(), '#'));
            EXPECT_EQ(shown, lit * size_t(perLine + 1));
            EXPECT_EQ(stored, shown) << "nothing off the screen";
        }
    }
}

TEST(Oled, LargeFontDrawsTwoPagesAndWrapsTwoPagesDown)
{
    OledRig r;
    ASSERT_TRUE(r.oled.OledWriteText(40, 0, "Tuner A", 2));
    EXPECT_EQ(r.screen->textAt(42, 0, 2), "Tuner A");
    const auto t = hw::Glyph8x16('T');
    const auto memory = r.screen->memory();
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(memory[0][42 + i], t[i]);
        EXPECT_EQ(memory[1][42 + i], t[8 + i]);
    }
    // 16 characters fill columns 0 to 127; the 17th goes two pages down, below the line it continues.
    OledRig wrap;
    ASSERT_TRUE(wrap.oled.OledWriteText(0, 2, "0123456789ABCDEFG", 2));
    EXPECT_EQ(wrap.screen->textAt(2, 2, 2), "0123456789ABCDEF");
    EXPECT_EQ(wrap.screen->textAt(2, 4, 2), "G");
}

TEST(Oled, TextBelowTheLastPageIsCut)
{
    struct Case {
        int page;
        int font;
        const char* text;
        std::string shown; // on the given page
    };
    for (const Case& c : {Case{7, 1, "ABCDEFGHIJKLMNOPQRSTUVWXYZ", "ABCDEFGHIJKLMNOPQRSTU"}, Case{7, 2, "A", ""},
                          Case{6, 2, "0123456789ABCDEFG", "0123456789ABCDEF"}}) {
        SCOPED_TRACE(c.text);
        OledRig r;
        EXPECT_FALSE(r.oled.OledWriteText(0, c.page, c.text, c.font));
        for (uint8_t command : r.recorder.values(Command))
            EXPECT_FALSE(command >= 0xB8 && command <= 0xBF) << "a page below the screen";
        EXPECT_EQ(r.screen->textAt(2, c.page, c.font), c.shown);
    }
}

TEST(Oled, CharactersOutsideTheFontsAreBlanks)
{
    OledRig r;
    ASSERT_TRUE(r.oled.OledWriteText(0, 0, "a|b\t~", 1));   // '|' and '~' are beyond the 6x8 font
    ASSERT_TRUE(r.oled.OledWriteText(0, 2, "Fr\xC3\xA9q", 2)); // é is beyond the 8x16 font: one blank
    EXPECT_EQ(r.screen->textAt(2, 0, 1), "a b");
    EXPECT_EQ(r.screen->textAt(2, 2, 2), "Fr q");
    EXPECT_EQ(r.recorder.values(Data).size(), 5u * 6 + 4u * 16);
}

TEST(Oled, AfterARefusedDataByteOnlyPositionsAreSent)
{
    OledRig r;
    // The position of 'A' and its first two bytes pass; the third is refused.
    r.recorder.acknowledges = [](size_t n) { return n != 5; };
    EXPECT_FALSE(r.oled.OledWriteText(0, 0, "AB", 1));
    EXPECT_EQ(r.recorder.values(Data).size(), 3u);
    EXPECT_EQ(r.recorder.values(Command), (Bytes{0xB0, 0x10, 0x02, 0xB0, 0x10, 0x08}));
}

TEST(Oled, AnyOtherFontWritesNothing)
{
    OledRig r;
    EXPECT_TRUE(r.oled.OledWriteText(0, 0, "text", 3));
    EXPECT_TRUE(r.recorder.transfers.empty());
}

} // namespace
} // namespace ondrel::testing
