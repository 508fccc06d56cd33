// The OLED's fonts: every glyph tells its character apart (the simulated OLED reads text back through
// them), and characters outside a font draw as blanks.
#include "hardware/displays/display_fonts.h"
#include "hardware/displays/latin1_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

namespace ondrel::hw {
namespace {

template <typename Glyph>
void expectDistinctAndBlankOutside(uint8_t first, uint8_t last, Glyph glyph)
{
    std::set<std::vector<uint8_t>> seen;
    for (int c = first; c <= last; ++c) {
        const auto g = glyph(static_cast<uint8_t>(c));
        const std::vector<uint8_t> bytes(g.begin(), g.end());
        EXPECT_TRUE(seen.insert(bytes).second) << "glyph of '" << char(c) << "' repeats another";
        EXPECT_EQ(std::all_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b == 0; }), c == ' ') << char(c);
    }
    const auto blank = glyph(' ');
    for (const int outside : {0, 9, first - 1, last + 1, 127, 0xE9, 255}) {
        const auto g = glyph(static_cast<uint8_t>(outside));
        EXPECT_TRUE(std::equal(g.begin(), g.end(), blank.begin())) << outside;
    }
}

TEST(DisplayFonts, GlyphsAreDistinctAndOutsideCharactersAreBlank)
{
    static_assert(Font6x8.size() == 552 && Font8x16.size() == 1520);
    expectDistinctAndBlankOutside(Font6x8First, Font6x8Last, Glyph6x8);
    expectDistinctAndBlankOutside(Font8x16First, Font8x16Last, Glyph8x16);
    // The gaps between characters and lines stay dark: the sixth column of the 6x8 cells and their bottom
    // row, the top row of the 8x16 cells.
    for (int c = Font6x8First; c <= Font6x8Last; ++c) {
        EXPECT_EQ(Glyph6x8(static_cast<uint8_t>(c))[5], 0) << char(c);
        for (int col = 0; col < 6; ++col)
            EXPECT_EQ(Glyph6x8(static_cast<uint8_t>(c))[col] & 0x80, 0) << char(c);
    }
    for (int c = Font8x16First; c <= Font8x16Last; ++c)
        for (int col = 0; col < 8; ++col)
            EXPECT_EQ(Glyph8x16(static_cast<uint8_t>(c))[col] & 0x01, 0) << char(c);
}

TEST(Latin1Text, FromUtf8)
{
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"TUNER A ", "TUNER A "},
        {"Fr\xC3\xA9quence", "Fr\xE9quence"},   // é
        {"\xC3\xBF", "\xFF"},                     // ÿ, the last one
        {"12 \xE2\x82\xAC", "12 ?"},              // € has no place in ISO 8859-1
        {"\xF0\x9F\x93\xA1!", "?!"},              // a four-byte character
        {"a\xC3", "a?"},                          // cut short
        {"\xC3(", "?("},                          // a lead byte without its follower
        {"\x80\xBF", "??"},                       // followers alone
        {"\xC0\xAF", "??"},                       // an overlong form
        {"\xED\xA0\x80", "?"},                    // a surrogate
        {std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(Utf8ToLatin1(in), out) << ::testing::PrintToString(in);
}

} // namespace
} // namespace ondrel::hw
