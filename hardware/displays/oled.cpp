#include "oled.h"

#include "hardware/clock.h"
#include "hardware/displays/display_fonts.h"
#include "hardware/displays/latin1_text.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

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
constexpr uint32_t TransferWaitMicros = 10;

using Write = MpsseI2c::Register8Write;
using Unit = MpsseI2c::Unit;

void AddCommands(std::vector<Write>& unit, std::span<const uint8_t> commands)
{
    for (const uint8_t c : commands)
        unit.push_back({CommandControl, c});
}

void AddData(std::vector<Write>& unit, std::span<const uint8_t> data)
{
    for (const uint8_t d : data)
        unit.push_back({DataControl, d});
}

} // namespace

bool Oled::OledCommand(uint8_t command)
{
    const bool sent = bus_.writeRegister8 && bus_.writeRegister8(OledI2cAddress, CommandControl, command);
    return WaitMicroseconds(TransferWaitMicros) && sent;
}

bool Oled::OledData(uint8_t data)
{
    const bool sent = bus_.writeRegister8 && bus_.writeRegister8(OledI2cAddress, DataControl, data);
    return WaitMicroseconds(TransferWaitMicros) && sent;
}

bool Oled::OledDataBytes(std::span<const uint8_t> data)
{
    for (const uint8_t b : data)
        if (!OledData(b))
            return false;
    return true;
}

bool Oled::UnitsAvailable() const
{
    // The largest unit of text: a piece of the large font and the next position.
    constexpr size_t smallest = 8 + 3;
    return bus_.writeRegister8Unit && bus_.register8UnitSize >= smallest;
}

Unit Oled::SendUnit(std::span<const Write> unit)
{
    const Unit sent = bus_.writeRegister8Unit(OledI2cAddress, unit);
    // One wait after the unit in place of the wait after each transfer.
    if (sent == Unit::Acknowledged && !WaitMicroseconds(TransferWaitMicros))
        return Unit::Refused;
    return sent;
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

bool Oled::FillPage(int page, uint8_t value, bool& units)
{
    // From the first visible column; the memory's own counter wraps after 131 to cover the rest.
    const std::array<uint8_t, 3> start = {static_cast<uint8_t>(PageCommand + page), 0x02, 0x10};
    const auto byTransfer = [&] {
        for (const uint8_t c : start)
            if (!OledCommand(c))
                return false;
        for (int column = 0; column < Columns; ++column)
            if (!OledData(value))
                return false;
        return true;
    };
    if (!units)
        return byTransfer();
    // The page's start as one unit, then its bytes as units. The bytes are all the same: a refused one
    // moves the others on the same row, and the row done again transfer by transfer from its start makes
    // up for it.
    std::vector<Write> unit;
    AddCommands(unit, start);
    Unit sent = SendUnit(unit);
    const int unitSize = static_cast<int>(bus_.register8UnitSize);
    for (int column = 0; sent == Unit::Acknowledged && column < Columns; column += unitSize) {
        unit.assign(static_cast<size_t>(std::min(unitSize, Columns - column)), Write{DataControl, value});
        sent = SendUnit(unit);
    }
    if (sent == Unit::NotSent)
        units = false;
    return sent == Unit::Acknowledged || byTransfer();
}

bool Oled::OledFill(uint8_t value)
{
    bool units = UnitsAvailable();
    for (int page = 0; page < Pages; ++page)
        if (!FillPage(page, value, units))
            return false;
    return true;
}

bool Oled::PositionCommands(int column, int page, std::array<uint8_t, 3>& commands) const
{
    if (page < 0 || page >= Pages || column < 0 || column >= VisibleColumns)
        return false;
    const int memoryColumn = column + FirstVisible;
    commands = {static_cast<uint8_t>(PageCommand + page), static_cast<uint8_t>(0x10 | (memoryColumn >> 4)),
                static_cast<uint8_t>(memoryColumn & 0x0F)};
    return true;
}

bool Oled::OledSetPosition(int column, int page)
{
    std::array<uint8_t, 3> commands{};
    if (!PositionCommands(column, page, commands))
        return false;
    return OledCommand(commands[0]) && OledCommand(commands[1]) && OledCommand(commands[2]);
}

bool Oled::SendPosition(const Piece& piece, bool& units)
{
    std::array<uint8_t, 3> commands{};
    if (units && PositionCommands(piece.column, piece.page, commands)) {
        std::vector<Write> unit;
        AddCommands(unit, commands);
        const Unit sent = SendUnit(unit);
        if (sent == Unit::Acknowledged)
            return true;
        if (sent == Unit::NotSent)
            units = false;
    }
    // Transfer by transfer (again, after a refusal: the commands only move the memory pointer).
    return OledSetPosition(piece.column, piece.page);
}

bool Oled::WritePieces(std::span<const Piece> pieces)
{
    // Before piece j, its position: not sent yet (Unknown), sent but not taken whole (Placed), or taken,
    // the display's memory pointer at the piece (Set).
    enum class Pointer { Unknown, Placed, Set } pointer = Pointer::Unknown;
    bool units = UnitsAvailable();
    bool acknowledged = true;
    size_t j = 0;
    while (j < pieces.size()) {
        if (!units || !acknowledged) {
            // Transfer by transfer: the position, then the data while every byte so far was acknowledged.
            if (pointer == Pointer::Unknown)
                OledSetPosition(pieces[j].column, pieces[j].page);
            if (acknowledged)
                acknowledged = OledDataBytes(pieces[j].data);
            pointer = Pointer::Unknown;
            ++j;
            continue;
        }
        if (pointer == Pointer::Unknown)
            pointer = SendPosition(pieces[j], units) ? Pointer::Set : Pointer::Placed;
        if (pointer == Pointer::Placed) {
            // The position went out but was not taken whole: the data follow it transfer by transfer.
            acknowledged = OledDataBytes(pieces[j].data);
            pointer = Pointer::Unknown;
            ++j;
            continue;
        }
        // The pointer is at piece j: its data and the next piece's position as one unit, and the pieces
        // after it as long as each goes on where the one before it ended (a refused position command then
        // leaves the pointer where it already is). Done again from the unit's start, nothing it sent lands
        // outside what that does again.
        std::vector<Write> unit;
        size_t last = j;
        bool nextPlaced = false;
        AddData(unit, pieces[j].data);
        for (;;) {
            std::array<uint8_t, 3> commands{};
            if (last + 1 >= pieces.size() || !PositionCommands(pieces[last + 1].column, pieces[last + 1].page, commands))
                break;
            AddCommands(unit, commands);
            nextPlaced = true;
            const Piece& next = pieces[last + 1];
            const bool follows = next.page == pieces[last].page &&
                                 next.column == pieces[last].column + static_cast<int>(pieces[last].data.size());
            if (!follows || unit.size() + next.data.size() + commands.size() > bus_.register8UnitSize)
                break;
            AddData(unit, next.data);
            nextPlaced = false;
            ++last;
        }
        const Unit sent = SendUnit(unit);
        if (sent == Unit::Acknowledged) {
            pointer = nextPlaced ? Pointer::Set : Pointer::Unknown;
            j = last + 1;
            continue;
        }
        if (sent == Unit::NotSent) {
            units = false;
            acknowledged = OledDataBytes(pieces[j].data);
            pointer = Pointer::Unknown;
            ++j;
            continue;
        }
        // Refused: the unit again transfer by transfer from its start, each piece from its position.
        for (size_t m = j; m <= last; ++m) {
            OledSetPosition(pieces[m].column, pieces[m].page);
            if (acknowledged)
                acknowledged = OledDataBytes(pieces[m].data);
        }
        pointer = Pointer::Unknown;
        if (nextPlaced)
            pointer = OledSetPosition(pieces[last + 1].column, pieces[last + 1].page) ? Pointer::Set : Pointer::Placed;
        j = last + 1;
    }
    return acknowledged;
}

bool Oled::OledWriteText(int column, int page, std::string_view utf8, int font)
{
    if (font != 1 && font != 2)
        return true;
    // Font 1: one page, 6 columns a character; font 2: two pages, 8 columns.
    const int width = font == 1 ? 6 : 8;
    const int lastColumn = VisibleColumns - width; // 122 in font 1, 120 in font 2
    const int linePages = font == 1 ? 1 : 2;
    std::vector<Piece> pieces;
    bool cut = false;
    for (const char character : Utf8ToLatin1(utf8)) {
        if (column > lastColumn) {
            page += linePages;
            column = 0;
        }
        if (page < 0 || page + linePages > Pages) {
            cut = true; // no page below the last
            break;
        }
        const auto c = static_cast<uint8_t>(character);
        if (font == 1) {
            pieces.push_back({column, page, Glyph6x8(c)});
        } else {
            const std::span<const uint8_t, 16> glyph = Glyph8x16(c);
            pieces.push_back({column, page, glyph.first<8>()});
            pieces.push_back({column, page + 1, glyph.last<8>()});
        }
        column += width;
    }
    const bool acknowledged = WritePieces(pieces);
    return acknowledged && !cut;
}

} // namespace ondrel::hw
