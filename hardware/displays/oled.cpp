#include "oled.h"

#include "hardware/clock.h"
#include "hardware/displays/display_fonts.h"
#include "hardware/displays/latin1_text.h"

#include <array>
#include <string>

namespace ondrel::hw {

namespace {

constexpr uint8_t CommandControl = 0x00;
constexpr uint8_t DataControl = 0x40;

// After the unlock command (0xFD): its parameter, display off, clock, multiplex, offset, start line,
// segment and scan direction, COM pins, contrast, pre-charge, VCOM level, the picture from memory, not
// inverted, and 0xEE (the end of a read-modify-write on controllers that have one).
constexpr std::array<uint8_t, 22> InitCommands = {0x12, 0xAE, 0xD5, 0xA0, 0xA8, 0x3F, 0xD3, 0x00, 0x40, 0xA1, 0xC8,
                                                  0xDA, 0x12, 0x81, 0xDF, 0xD9, 0x82, 0xDB, 0x20, 0xA4, 0xA6, 0xEE};
constexpr uint8_t UnlockCommand = 0xFD;
constexpr uint8_t DisplayOn = 0xAF;
constexpr uint8_t PageCommand = 0xB0;

} // namespace

bool Oled::OledCommand(uint8_t command)
{
    const bool sent = bus_.writeRegister8 && bus_.writeRegister8(OledI2cAddress, CommandControl, command);
    return WaitMicroseconds(10) && sent;
}

bool Oled::OledData(uint8_t data)
{
    const bool sent = bus_.writeRegister8 && bus_.writeRegister8(OledI2cAddress, DataControl, data);
    return WaitMicroseconds(10) && sent;
}

bool Oled::OledDataRun(std::span<const uint8_t> data)
{
    if (!bus_.writeRegister8Run) {
        for (const uint8_t b : data)
            if (!OledData(b))
                return false;
        return true;
    }
    const bool sent = bus_.writeRegister8Run(OledI2cAddress, DataControl, data) == data.size();
    return WaitMicroseconds(10) && sent;
}

bool Oled::OledInit()
{
    if (!WaitMicroseconds(10'000) || !OledCommand(UnlockCommand))
        return false;
    bool all = true;
    for (const uint8_t command : InitCommands)
        if (!(all = OledCommand(command)))
            break;
    OledClear();
    if (!WaitMicroseconds(100'000))
        return false;
    return all && OledCommand(DisplayOn);
}

bool Oled::OledFill(uint8_t value)
{
    for (int page = 0; page < Pages; ++page) {
        // From the first visible column; the memory's own counter wraps after 131 to cover the rest.
        if (!OledCommand(static_cast<uint8_t>(PageCommand + page)) || !OledCommand(0x02) || !OledCommand(0x10))
            return false;
        const std::array<uint8_t, Columns> row = [value] {
            std::array<uint8_t, Columns> bytes{};
            bytes.fill(value);
            return bytes;
        }();
        if (!OledDataRun(row))
            return false;
    }
    return true;
}

bool Oled::OledSetPosition(int column, int page)
{
    if (page < 0 || page >= Pages || column < 0 || column >= VisibleColumns)
        return false;
    const int memoryColumn = column + FirstVisible;
    return OledCommand(static_cast<uint8_t>(PageCommand + page)) &&
           OledCommand(static_cast<uint8_t>(0x10 | (memoryColumn >> 4))) &&
           OledCommand(static_cast<uint8_t>(memoryColumn & 0x0F));
}

bool Oled::OledWriteText(int column, int page, std::string_view utf8, int font)
{
    if (font != 1 && font != 2)
        return true;
    // Font 1: one page, 6 columns a character; font 2: two pages, 8 columns.
    const int width = font == 1 ? 6 : 8;
    const int lastColumn = VisibleColumns - width; // 122 in font 1, 120 in font 2
    const int linePages = font == 1 ? 1 : 2;
    bool acknowledged = true;
    auto send = [&](std::span<const uint8_t> bytes) {
        if (acknowledged)
            acknowledged = OledDataRun(bytes);
    };
    for (const char character : Utf8ToLatin1(utf8)) {
        if (column > lastColumn) {
            page += linePages;
            column = 0;
        }
        if (page < 0 || page + linePages > Pages)
            return false; // no page below the last
        const auto c = static_cast<uint8_t>(character);
        if (font == 1) {
            OledSetPosition(column, page);
            send(Glyph6x8(c));
        } else {
            const std::span<const uint8_t, 16> glyph = Glyph8x16(c);
            OledSetPosition(column, page);
            send(glyph.first<8>());
            OledSetPosition(column, page + 1);
            send(glyph.last<8>());
        }
        column += width;
    }
    return acknowledged;
}

} // namespace ondrel::hw
