/*
 * Rebuilds a display's memory from the bytes of I2C transactions and reads it back as text or
 * pixels. start() and write() track the control byte, which routes the following bytes to
 * command() or data(); commands set the page and column at which data lands. The text functions
 * compare memory cells with font glyphs. One mutex guards all state: command(), data() and
 * textAtLocked() expect it to be held already.
 */
#include "oled_ssd1306.h"

#include "hardware/displays/display_fonts.h"

#include <algorithm>

namespace ondrel::sim {

namespace {

// command() holds a listed code back until its parameter arrives; any other code is recorded as
// complete at once.
bool takesOneParameter(uint8_t code)
{
    switch (code) {
    case 0xFD: // command lock
    case 0xD5: // clock divide and oscillator
    case 0xA8: // multiplex ratio
    case 0xD3: // display offset
    case 0xDA: // COM pins
    case 0x81: // contrast
    case 0xD9: // pre-charge period
    case 0xDB: // VCOM deselect level
        return true;
    default:
        return false;
    }
}

// A cell row of nothing but spaces becomes an empty string, which textDump() relies on.
std::string trimmed(std::string s)
{
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

// The character whose glyph is `cell` (`size` bytes), or '?'.
template <typename Glyph>
char characterOf(const uint8_t* cell, int size, uint8_t first, uint8_t last, Glyph glyph)
{
    // The counter is an int so that a last character of 255 would still end the loop. The first
    // matching glyph wins.
    for (int c = first; c <= last; ++c) {
        const auto g = glyph(static_cast<uint8_t>(c));
        if (std::equal(g.begin(), g.end(), cell, cell + size))
            return static_cast<char>(c);
    }
    return '?';
}

} // namespace

// Page, column and an awaited parameter are left alone, so a command can be finished in a later
// transaction.
void OledSsd1306::start(bool read)
{
    std::lock_guard lock(mutex_);
    expectControl_ = !read;
}

bool OledSsd1306::write(uint8_t byte)
{
    std::lock_guard lock(mutex_);
    // Control byte 0x00 makes the rest of the transaction commands and 0x40 makes it data; 0x80
    // and 0xC0 do so for one byte only.
    if (expectControl_) {
        dataMode_ = (byte & 0x40) != 0;
        singleByte_ = (byte & 0x80) != 0;
        expectControl_ = false;
        return true;
    }
    if (dataMode_)
        data(byte);
    else
        command(byte);
    expectControl_ = singleByte_;
    return true;
}

void OledSsd1306::command(uint8_t byte)
{
    // Tested before the code is decoded: in 0x81 0xAF the second byte is a contrast value and must
    // not switch the display on.
    if (parametersLeft_ > 0) {
        pending_.parameters.push_back(byte);
        if (--parametersLeft_ == 0)
            commands_.push_back(pending_);
        return;
    }
    // Each nibble command keeps the other half: 0x03 then 0x18 gives column 0x83, which is 131.
    // Values up to 255 can be set.
    if (byte <= 0x0F)
        column_ = (column_ & 0xF0) | byte;
    else if (byte <= 0x1F)
        column_ = ((byte & 0x0F) << 4) | (column_ & 0x0F);
    else if (byte >= 0xB0 && byte <= 0xB7)
        page_ = byte - 0xB0;
    else if (byte == 0xAE || byte == 0xAF)
        on_ = byte == 0xAF;
    pending_ = {byte, {}};
    if (takesOneParameter(byte))
        parametersLeft_ = 1;
    else
        commands_.push_back(pending_);
}

void OledSsd1306::data(uint8_t byte)
{
    // Counts dropped bytes too. A column beyond 131 does not move, so data keeps being dropped
    // until a command sets a new one.
    ++dataBytes_;
    if (column_ >= Columns)
        return;
    memory_[page_][column_] = byte;
    column_ = column_ == Columns - 1 ? 0 : column_ + 1;
}

std::vector<OledSsd1306::Command> OledSsd1306::commands()
{
    std::lock_guard lock(mutex_);
    return commands_;
}

void OledSsd1306::clearCommands()
{
    std::lock_guard lock(mutex_);
    commands_.clear();
}

uint64_t OledSsd1306::dataBytes()
{
    std::lock_guard lock(mutex_);
    return dataBytes_;
}

OledSsd1306::Memory OledSsd1306::memory()
{
    std::lock_guard lock(mutex_);
    return memory_;
}

bool OledSsd1306::displayOn()
{
    std::lock_guard lock(mutex_);
    return on_;
}

int OledSsd1306::page()
{
    std::lock_guard lock(mutex_);
    return page_;
}

int OledSsd1306::column()
{
    std::lock_guard lock(mutex_);
    return column_;
}

// A font other than 1 or 2, or a page out of range, gives an empty string. From column 2, font 1
// yields 21 cells and font 2 yields 16; leftover columns are ignored.
std::string OledSsd1306::textAtLocked(int column, int page, int font) const
{
    std::string text;
    if (font == 1) {
        if (page < 0 || page >= Pages)
            return text;
        for (int c = std::max(column, 0); c + 6 <= Columns; c += 6)
            text += characterOf(&memory_[page][c], 6, hw::Font6x8First, hw::Font6x8Last, hw::Glyph6x8);
    } else if (font == 2) {
        if (page < 0 || page + 1 >= Pages)
            return text;
        for (int c = std::max(column, 0); c + 8 <= Columns; c += 8) {
            uint8_t cell[16];
            std::copy_n(&memory_[page][c], 8, cell);
            std::copy_n(&memory_[page + 1][c], 8, cell + 8);
            text += characterOf(cell, 16, hw::Font8x16First, hw::Font8x16Last, hw::Glyph8x16);
        }
    }
    return trimmed(text);
}

std::string OledSsd1306::textAt(int column, int page, int font)
{
    std::lock_guard lock(mutex_);
    return textAtLocked(column, page, font);
}

std::vector<std::string> OledSsd1306::textDump()
{
    std::lock_guard lock(mutex_);
    std::vector<std::string> lines;
    for (int page = 0; page < Pages; ++page) {
        // The large font is tried first and accepted only if every cell matches. A blank pair of
        // pages reads as empty and falls through to the small font.
        const std::string large = textAtLocked(FirstVisible, page, 2);
        if (page + 1 < Pages && !large.empty() && large.find('?') == std::string::npos) {
            lines.push_back(large);
            // The empty line and the skipped page keep line numbers equal to page numbers.
            lines.emplace_back();
            ++page;
        } else {
            lines.push_back(textAtLocked(FirstVisible, page, 1));
        }
    }
    return lines;
}

std::vector<std::string> OledSsd1306::pixels()
{
    std::lock_guard lock(mutex_);
    // Bit 0 is the top row of its page, so page 1, bit 3 is row 11.
    std::vector<std::string> rows(Pages * 8, std::string(Columns, '.'));
    for (int page = 0; page < Pages; ++page)
        for (int c = 0; c < Columns; ++c)
            for (int bit = 0; bit < 8; ++bit)
                if (memory_[page][c] >> bit & 1)
                    rows[page * 8 + bit][c] = '#';
    return rows;
}

// Takes no lock itself: pixels() locks the mutex, which is not recursive.
std::vector<std::string> OledSsd1306::screen()
{
    std::vector<std::string> rows = pixels();
    for (std::string& row : rows)
        row = row.substr(FirstVisible, VisibleColumns);
    return rows;
}

} // namespace ondrel::sim
