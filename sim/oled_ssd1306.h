#pragma once
// An SSD1306-type OLED on the simulated I2C bus, in page addressing: 8 pages of 8 pixel rows, 132 columns
// of display memory. After its address the master sends a control byte: bit 6 clear, the bytes that
// follow are commands, set, display data; with bit 7 (Co) set only the next byte is, and another control
// byte follows it. Commands and their parameters may be split over transactions.
//
// Commands: 0x00-0x0F and 0x10-0x1F the low and high column nibbles, 0xB0-0xB7 the page, 0xAE / 0xAF
// display off / on; 0xFD, 0xD5, 0xA8, 0xD3, 0xDA, 0x81, 0xD9 and 0xDB take one parameter byte; every other
// byte is a command of its own that changes nothing modelled here. A data byte lands at (page, column) and
// the column moves on, from 131 back to 0 on the same page; data for a column set beyond 131 is dropped.
// The 128 x 64 panel shows memory columns 2 to 129 (the 132-column memory centred on its segments).
// The OLED acknowledges every byte and has nothing to read.
//
// For tests: the commands with their parameters, the memory, its pixels as text, and the text read back
// through the display fonts. Thread-safe.
#include "i2c_device.h"

#include <array>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace ondrel::sim {

class OledSsd1306 final : public I2cDevice {
public:
    static constexpr int Pages = 8;
    static constexpr int Columns = 132;
    static constexpr int FirstVisible = 2; // the memory column on the screen's left edge
    static constexpr int VisibleColumns = 128;
    using Memory = std::array<std::array<uint8_t, Columns>, Pages>;

    struct Command {
        uint8_t code = 0;
        std::vector<uint8_t> parameters;
        friend bool operator==(const Command&, const Command&) = default;
    };

    void start(bool read) override;
    bool write(uint8_t byte) override;
    uint8_t read() override { return 0xFF; }

    std::vector<Command> commands();
    void clearCommands();
    uint64_t dataBytes(); // display data bytes received
    Memory memory();
    bool displayOn();
    int page();
    int column();

    // The cells of a font from (column, page) to the right edge of the memory, each read back as the
    // character whose glyph it holds ('?' for none), trailing blanks left off. Font 1 is 6 columns of one
    // page; font 2 8 columns of two pages.
    std::string textAt(int column, int page, int font);
    // The screen as 8 lines of text, one per page, as the receiver writes it (cells from the first visible
    // column): a pair of
    // pages that reads as 8x16 text is one line followed by an empty one; any other page reads as 6x8 text.
    std::vector<std::string> textDump();
    // The memory as 64 lines of 132 characters, '#' for a lit pixel.
    std::vector<std::string> pixels();
    // What the panel shows: 64 lines of the 128 visible columns.
    std::vector<std::string> screen();

private:
    void command(uint8_t byte);
    void data(uint8_t byte);
    std::string textAtLocked(int column, int page, int font) const;

    std::mutex mutex_;
    Memory memory_{};
    int page_ = 0;
    int column_ = 0;
    bool on_ = false;
    // Control byte state of the current transaction.
    bool expectControl_ = false;
    bool dataMode_ = false;
    bool singleByte_ = false;
    // A command waiting for its parameter.
    int parametersLeft_ = 0;
    Command pending_;
    std::vector<Command> commands_;
    uint64_t dataBytes_ = 0;
};

} // namespace ondrel::sim
