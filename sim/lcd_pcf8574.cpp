/*
 * Turns the bytes written to the expander into the state of a character display. write() spots the
 * fall of the enable line and hands the nibble to latch(), which builds a value and passes it to
 * data() or execute(). One mutex guards lines, modes, memory and logs: the public methods take it,
 * the private ones expect it held.
 */
#include "lcd_pcf8574.h"

namespace ondrel::sim {

namespace {
constexpr uint8_t lineRs = 0x01;
constexpr uint8_t lineEnable = 0x04;
constexpr uint8_t lineBacklight = 0x08;
// The oldest records go once there are more than this many.
constexpr size_t keptRecords = 65536;

// Drops the older half at once, so the shift of the remaining records is paid once per 32768
// additions: 65536 records become 32768 plus the new one.
template <typename T>
void Keep(std::vector<T>& records, T record)
{
    if (records.size() >= keptRecords)
        records.erase(records.begin(), records.begin() + static_cast<std::ptrdiff_t>(keptRecords / 2));
    records.push_back(std::move(record));
}
} // namespace

bool Pcf8574Lcd::write(uint8_t byte)
{
    std::lock_guard lock(mutex_);
    // Worked out before lines_ is overwritten. 0x2C then 0x28 is a fall with nibble 2 and RS 0; as
    // lines_ starts at 0xFF, a first byte with E low counts too.
    const bool enableFalls = (lines_ & lineEnable) && !(byte & lineEnable);
    lines_ = byte;
    if (enableFalls)
        latch(static_cast<uint8_t>(byte >> 4), byte & lineRs);
    return true;
}

uint8_t Pcf8574Lcd::read()
{
    std::lock_guard lock(mutex_);
    return lines_;
}

void Pcf8574Lcd::latch(uint8_t nibble, bool rs)
{
    uint8_t value = 0;
    if (!fourBit_) {
        // Eight data lines, the lower four not wired.
        value = static_cast<uint8_t>(nibble << 4);
    } else if (!highNibbleTaken_) {
        // RS is ignored here; the edge that brings the low nibble decides it.
        highNibble_ = nibble;
        highNibbleTaken_ = true;
        return;
    } else {
        value = static_cast<uint8_t>((highNibble_ << 4) | nibble);
        highNibbleTaken_ = false;
    }
    if (rs)
        data(value);
    else
        execute(value);
}

void Pcf8574Lcd::step()
{
    if (increment_) {
        if (twoLines_)
            address_ = address_ == 0x27 ? 0x40 : address_ == 0x67 ? 0x00 : static_cast<uint8_t>(address_ + 1);
        else
            address_ = address_ >= 0x4F ? 0x00 : static_cast<uint8_t>(address_ + 1);
    } else {
        if (twoLines_)
            address_ = address_ == 0x40 ? 0x27 : address_ == 0x00 ? 0x67 : static_cast<uint8_t>(address_ - 1);
        else
            address_ = address_ == 0x00 ? 0x4F : static_cast<uint8_t>(address_ - 1);
    }
}

void Pcf8574Lcd::data(uint8_t value)
{
    // Noted before the check, so bytes for the character generator move this time as well, though
    // not the address.
    lastDataMicros_ = time_.nowMicros();
    if (toCharacterGenerator_)
        return;
    memory_[address_ & 0x7F] = value;
    step();
}

void Pcf8574Lcd::execute(uint8_t code)
{
    const int64_t now = time_.nowMicros();
    Keep(instructions_, Instruction{now, code});
    // The highest set bit picks the instruction, so the tests run from bit 7 down: 0x28 is a
    // function set although bit 3 is set too.
    if (code & 0x80) {
        address_ = static_cast<uint8_t>(code & 0x7F);
        toCharacterGenerator_ = false;
    } else if (code & 0x40) {
        toCharacterGenerator_ = true;
    } else if (code & 0x20) {
        const bool eightLines = code & 0x10;
        if (fourBit_ != !eightLines) {
            fourBit_ = !eightLines;
            highNibbleTaken_ = false;
        }
        twoLines_ = code & 0x08;
    } else if (code & 0x10) {
        // Cursor shift moves the address; a display shift is not modelled.
        if (!(code & 0x08)) {
            // step() follows the entry mode, so the shift borrows increment_ for its own direction
            // and puts it back.
            const bool saved = increment_;
            increment_ = code & 0x04;
            step();
            increment_ = saved;
        }
    } else if (code & 0x08) {
        displayOn_ = code & 0x04;
        cursorOn_ = code & 0x02;
        blinkOn_ = code & 0x01;
    } else if (code & 0x04) {
        increment_ = code & 0x02;
    } else if (code & 0x02) {
        address_ = 0;
        toCharacterGenerator_ = false;
    } else if (code & 0x01) {
        // Must come before the blanking, or the record would hold empty rows. rowsLocked() is used
        // because rows() would lock the mutex a second time.
        Keep(clears_, Clear{now, rowsLocked(), lastDataMicros_});
        memory_ = MakeBlank();
        address_ = 0;
        increment_ = true;
        toCharacterGenerator_ = false;
    }
}

std::vector<std::string> Pcf8574Lcd::rowsLocked() const
{
    std::vector<std::string> rows;
    for (const uint8_t start : RowStart) {
        std::string row(memory_.begin() + start, memory_.begin() + start + Columns);
        // For an all-blank row the search gives npos, npos + 1 wraps to 0, and the whole row is
        // erased.
        row.erase(row.find_last_not_of(' ') + 1);
        rows.push_back(row);
    }
    return rows;
}

std::vector<std::string> Pcf8574Lcd::rows()
{
    std::lock_guard lock(mutex_);
    return rowsLocked();
}

bool Pcf8574Lcd::backlight()
{
    std::lock_guard lock(mutex_);
    return lines_ & lineBacklight;
}

bool Pcf8574Lcd::fourBitInterface()
{
    std::lock_guard lock(mutex_);
    return fourBit_;
}

bool Pcf8574Lcd::twoLines()
{
    std::lock_guard lock(mutex_);
    return twoLines_;
}

bool Pcf8574Lcd::displayOn()
{
    std::lock_guard lock(mutex_);
    return displayOn_;
}

bool Pcf8574Lcd::cursorOn()
{
    std::lock_guard lock(mutex_);
    return cursorOn_;
}

bool Pcf8574Lcd::blinkOn()
{
    std::lock_guard lock(mutex_);
    return blinkOn_;
}

bool Pcf8574Lcd::increment()
{
    std::lock_guard lock(mutex_);
    return increment_;
}

uint8_t Pcf8574Lcd::address()
{
    std::lock_guard lock(mutex_);
    return address_;
}

// Returns a copy made under the lock, so later writes don't disturb the caller's list.
std::vector<Pcf8574Lcd::Instruction> Pcf8574Lcd::instructions()
{
    std::lock_guard lock(mutex_);
    return instructions_;
}

std::vector<Pcf8574Lcd::Clear> Pcf8574Lcd::clears()
{
    std::lock_guard lock(mutex_);
    return clears_;
}

uint8_t Pcf8574Lcd::lines()
{
    std::lock_guard lock(mutex_);
    return lines_;
}

} // namespace ondrel::sim
