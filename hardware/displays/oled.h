#pragma once
// The SSD1306-type 128 x 64 OLED, addressed by pages of 8 pixel rows and 132 columns of display memory,
// of which the panel shows the 128 from column 2 to 129 (the 132-column controllers centre the panel's
// segments in their memory). Text columns count on the screen: text column c is memory column c + 2. A
// transfer is the address, a control byte (0x00 a command, 0x40 a data byte) and the byte; every command or
// data byte is one transfer of its own. Nothing is read back: success is the acknowledge of every byte.
//
// Where the bus takes units (several transfers in one USB write), the clears and texts are sent as units
// that can be done again from their start without leaving anything the clean pass would not: a position
// alone; the data of a piece (a character, or half of one in the large font) with the next piece's
// position, and the next pieces too as long as each goes on where the one before ended, so that a refused
// position command leaves the memory pointer where it already is; a page start alone, then its fill bytes.
// A unit that is refused is done again transfer by transfer from its start (a piece from its position),
// with the results the transfers give. The initialisation's commands, whose parameters would be taken
// for commands after a refused transfer, go one by one. Main thread only.
#include "hardware/displays/display_bus.h"

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace ondrel::hw {

class Oled {
public:
    static constexpr uint8_t ReceiverAddress = 0x78; // the receiver's OLED; the test bench also knows 0x7A
    static constexpr int Pages = 8;
    static constexpr int Columns = 132;      // display memory
    static constexpr int FirstVisible = 2;   // memory column of the screen's column 0
    static constexpr int VisibleColumns = 128;

    explicit Oled(DisplayBus bus) : bus_(std::move(bus)) {}

    // The OLED's I2C write address.
    uint8_t OledI2cAddress = ReceiverAddress;

    // A command byte or a data byte, each followed by a 10 us wait.
    bool OledCommand(uint8_t command);
    bool OledData(uint8_t data);

    // Unlock, configure, clear, switch on. A display that does not take the first command ends it at once
    // (false, nothing cleared); after another refused command the rest of the list is skipped, the display
    // is still cleared and stays off.
    bool OledInit();
    // Every byte of the 8 pages x 132 columns; nothing more is sent after the first failure.
    bool OledFill(uint8_t value);
    bool OledClear() { return OledFill(0); }
    // Page and screen column (0 to 127): memory column column + 2, the first visible one for column 0.
    // False, with nothing sent, for a page above 7 or a column off the screen.
    bool OledSetPosition(int column, int page);
    // Text (UTF-8, shown in ISO 8859-1) from (column, page) in font 1 (6x8) or 2 (8x16); a character that
    // would reach past the screen's right edge goes on at column 0 of the next line (the next page in font
    // 1, two pages down in font 2), so every column of every character shows. Characters outside the font draw as blanks. After the first refused data byte no more data is
    // sent (positions still are); text that would go below page 7 is cut. True when every data byte of the
    // whole text was acknowledged; any other font writes nothing and is true.
    bool OledWriteText(int column, int page, std::string_view utf8, int font);

private:
    // Data bytes that go to one place: the pointer set by its position commands, then the bytes.
    struct Piece {
        int column;
        int page;
        std::span<const uint8_t> data;
    };
    // Data bytes transfer by transfer, up to the first one refused.
    bool OledDataBytes(std::span<const uint8_t> data);
    bool UnitsAvailable() const;
    // One unit, followed by the transfer wait once.
    MpsseI2c::Unit SendUnit(std::span<const MpsseI2c::Register8Write> unit);
    // The three commands of OledSetPosition; false for a place off the screen.
    bool PositionCommands(int column, int page, std::array<uint8_t, 3>& commands) const;
    // The position as a unit, or transfer by transfer; true when all three commands were acknowledged.
    // `units` goes false when the bus sends no units.
    bool SendPosition(const Piece& piece, bool& units);
    // A text's pieces, each from its position, data only while every data byte so far was acknowledged;
    // true when all were.
    bool WritePieces(std::span<const Piece> pieces);
    // One page of OledFill; false at the first failure.
    bool FillPage(int page, uint8_t value, bool& units);

    DisplayBus bus_;
};

} // namespace ondrel::hw
