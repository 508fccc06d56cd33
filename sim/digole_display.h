#pragma once
// A Digole serial display on the simulated I2C bus (at 0x4E): the bytes written to it, whatever the
// transactions, are one command stream. A command is a mnemonic of two letters ("ESC" has three) and its
// parameters; zero bytes between commands are ignored.
//
//   CL                clear: the text grid and the shapes
//   TP x y            text position: column and row of the grid
//   TT text 0         text at the position, which moves on by its length
//   DR x1 y1 x2 y2    rectangle         LN x1 y1 x2 y2    line
//   CC x y r f        circle (f 1: filled)
//   BL n              backlight         SF n              font
//   ESC r g b         colour            BGC c             background colour
//   TRT               the text goes on at the start of the next row
//   DC d, SD d, CS d  configuration, direction, cursor: one digit ('0', '1', or the byte 0, 1)
//
// Coordinates (and the radius) are escaped: a byte 255 is followed by the rest above 255 (265 is 255, 10).
// A mnemonic it does not know is noted and dropped; the stream goes on with the next byte. The display
// acknowledges every byte and has nothing to read.
//
// For tests: the commands as text, the text grid, the shapes and the settings, and how long the master
// held the lines between each address and the byte after it. Thread-safe.
#include "i2c_device.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace ondrel::sim {

class DigoleDisplay final : public I2cDevice {
public:
    struct Shape {
        enum class Kind { Rectangle, Line, Circle };
        Kind kind = Kind::Rectangle;
        int x1 = 0, y1 = 0, x2 = 0, y2 = 0; // a circle: its centre in x1, y1
        int radius = 0;
        bool filled = false;
        friend bool operator==(const Shape&, const Shape&) = default;
    };
    struct Settings {
        int backlight = -1; // -1: not set
        int font = -1;
        char configuration = 0; // the digit of DC, SD, CS; 0: not set
        char direction = 0;
        char cursor = 0;
        int red = -1, green = -1, blue = -1;
        int background = -1;
    };

    void start(bool read) override;
    void heldBefore(int64_t nanos) override;
    bool write(uint8_t byte) override;
    uint8_t read() override { return 0xFF; }

    // For each write transaction with a data byte, in order: the board time in nanoseconds from the end
    // of its address's acknowledge to the first bit of its first data byte (the latest 65536 at least).
    std::vector<int64_t> holdsAfterAddress();

    // Every command, in order, as text: "CL", "TP 4,2", "TT TUNER A " (the text as sent), "DR 215,137,314,237",
    // "CC 265,187,37,0", "BL 100", "ESC 63,63,63", "SD0" ...
    std::vector<std::string> commands();
    void clearCommands();
    // Mnemonics it did not know.
    std::vector<std::string> unknown();
    // Row r of the text grid (single-byte characters), trailing blanks left off.
    std::string row(int r);
    std::vector<Shape> shapes();
    Settings settings();

private:
    enum class Parameter { Byte, Coordinate, Digit, Text };
    void begin(const std::string& mnemonic);
    void take(uint8_t byte);
    void finish();

    std::mutex mutex_;
    std::string mnemonic_; // being read; empty between commands
    std::vector<Parameter> expected_;
    std::vector<int> values_;
    std::string text_;
    bool escaped_ = false; // a coordinate's 255 came
    bool collecting_ = false;

    std::map<int, std::string> grid_;
    int x_ = 0, y_ = 0;
    std::vector<Shape> shapes_;
    Settings settings_;
    std::vector<std::string> commands_;
    std::vector<std::string> unknown_;

    bool afterAddress_ = false; // no data byte of this transaction yet
    int64_t held_ = 0;          // before the byte being written
    std::vector<int64_t> holdsAfterAddress_;
};

} // namespace ondrel::sim
