/*
 * Parses the bytes written to a display into commands and applies them to a text grid, a shape
 * list and settings. write gathers a mnemonic, begin looks up its parameters, take decodes one
 * byte at a time, and finish applies the command and logs it as text. The parser state outlives a
 * transaction, so a command may be split over several. The private steps run under the lock that
 * write holds.
 */
#include "digole_display.h"

namespace ondrel::sim {

namespace {

// The hold log keeps the most recent holds only (a picture is 230,410 transactions).
constexpr size_t holdLogLimit = 1 << 16;

std::string joined(const std::vector<int>& values)
{
    std::string s;
    for (size_t i = 0; i < values.size(); ++i)
        s += (i ? "," : "") + std::to_string(values[i]);
    return s;
}

} // namespace

void DigoleDisplay::start(bool read)
{
    std::lock_guard lock(mutex_);
    // Only the hold measurement restarts here; a half-received command is left as it is, because
    // transactions do not delimit commands.
    afterAddress_ = !read;
}

void DigoleDisplay::heldBefore(int64_t nanos)
{
    std::lock_guard lock(mutex_);
    held_ = nanos;
}

std::vector<int64_t> DigoleDisplay::holdsAfterAddress()
{
    std::lock_guard lock(mutex_);
    return holdsAfterAddress_;
}

bool DigoleDisplay::write(uint8_t byte)
{
    std::lock_guard lock(mutex_);
    if (afterAddress_) {
        // Halving the full log keeps the erase rare: once per 32,768 entries.
        if (holdsAfterAddress_.size() >= holdLogLimit)
            holdsAfterAddress_.erase(holdsAfterAddress_.begin(), holdsAfterAddress_.begin() + holdLogLimit / 2);
        holdsAfterAddress_.push_back(held_);
    }
    afterAddress_ = false;
    // Must come before the mnemonic test: mnemonic_ stays filled while parameters arrive, and a
    // zero byte may then be a value or the end of a text.
    if (collecting_) {
        take(byte);
        return true;
    }
    if (mnemonic_.empty() && byte == 0)
        return true; // between commands
    mnemonic_ += static_cast<char>(byte);
    // Waiting here is what makes these mnemonics three letters long, so the table must list them
    // in full; a two-letter "ES" or "BG" entry would never be reached.
    if (mnemonic_ == "ES" || mnemonic_ == "BG")
        return true; // "ESC" and "BGC" have a third letter
    if (mnemonic_.size() >= 2)
        begin(mnemonic_);
    return true;
}

void DigoleDisplay::begin(const std::string& mnemonic)
{
    using P = Parameter;
    // "TR" takes the last letter of "TRT" as a Digit parameter: 'T' is above 9, so take passes it
    // through unchanged.
    static const std::map<std::string, std::vector<P>> known = {
        {"CL", {}},
        {"TP", {P::Byte, P::Byte}},
        {"TT", {P::Text}},
        {"DR", {P::Coordinate, P::Coordinate, P::Coordinate, P::Coordinate}},
        {"LN", {P::Coordinate, P::Coordinate, P::Coordinate, P::Coordinate}},
        {"CC", {P::Coordinate, P::Coordinate, P::Coordinate, P::Byte}},
        {"BL", {P::Byte}},
        {"SF", {P::Byte}},
        {"ESC", {P::Byte, P::Byte, P::Byte}},
        {"BGC", {P::Byte}},
        {"TR", {P::Digit}},
        {"DC", {P::Digit}},
        {"SD", {P::Digit}},
        {"CS", {P::Digit}},
    };
    const auto it = known.find(mnemonic);
    if (it == known.end()) {
        unknown_.push_back(mnemonic);
        // Its parameters, if it had some, are not skipped: the following bytes are read as new
        // mnemonics.
        mnemonic_.clear();
        return;
    }
    expected_ = it->second;
    values_.clear();
    text_.clear();
    escaped_ = false;
    collecting_ = true;
    // With no parameters there is nothing for take to index, so the command must complete at once
    // instead of waiting for a byte.
    if (expected_.empty())
        finish();
}

void DigoleDisplay::take(uint8_t byte)
{
    // The number of values collected so far is also the index of the parameter being read.
    switch (expected_[values_.size()]) {
    case Parameter::Text:
        if (byte != 0) {
            text_ += static_cast<char>(byte);
            return;
        }
        // The text itself is in text_; this 0 only fills its place, so that the count below
        // reaches the expected size.
        values_.push_back(0);
        break;
    case Parameter::Coordinate:
        if (!escaped_ && byte == 255) {
            escaped_ = true;
            return;
        }
        // 255, 10 gives 265, and 255 itself is sent as 255, 0. A second 255 is plain data, giving
        // 510 at most.
        values_.push_back(escaped_ ? 255 + byte : byte);
        escaped_ = false;
        break;
    case Parameter::Byte: values_.push_back(byte); break;
    case Parameter::Digit:
        // A digit character, or the digit's value as a byte.
        values_.push_back(byte <= 9 ? '0' + byte : byte);
        break;
    }
    if (values_.size() == expected_.size())
        finish();
}

// Runs once the values match the table entry, so the fixed indexes into v rely on each command's
// parameter count in begin.
void DigoleDisplay::finish()
{
    const std::string m = mnemonic_;
    const std::vector<int>& v = values_;
    std::string shown = m;
    if (m == "CL") {
        // Settings and the command log survive a clear.
        grid_.clear();
        shapes_.clear();
        x_ = y_ = 0;
    } else if (m == "TP") {
        x_ = v[0];
        y_ = v[1];
        shown += " " + joined(v);
    } else if (m == "TT") {
        std::string& line = grid_[y_];
        // The row is padded up to the end of the text, and characters outside its span are kept.
        // With "AB" in the row and "CD" at column 4, the row becomes "AB  CD" and x_ moves to 6.
        if (line.size() < static_cast<size_t>(x_) + text_.size())
            line.resize(static_cast<size_t>(x_) + text_.size(), ' ');
        line.replace(static_cast<size_t>(x_), text_.size(), text_);
        x_ += static_cast<int>(text_.size());
        shown += " " + text_;
    } else if (m == "DR" || m == "LN") {
        shapes_.push_back({m == "DR" ? Shape::Kind::Rectangle : Shape::Kind::Line, v[0], v[1], v[2], v[3], 0, false});
        shown += " " + joined(v);
    } else if (m == "CC") {
        // The centre is stored in both corner pairs, which matters when shapes are compared for
        // equality.
        shapes_.push_back({Shape::Kind::Circle, v[0], v[1], v[0], v[1], v[2], v[3] != 0});
        shown += " " + joined(v);
    } else if (m == "BL" || m == "SF") {
        (m == "BL" ? settings_.backlight : settings_.font) = v[0];
        shown += " " + joined(v);
    } else if (m == "TR") {
        // "TRT": the text goes on at the start of the next row.
        x_ = 0;
        ++y_;
        shown += static_cast<char>(v[0]);
    } else if (m == "BGC") {
        settings_.background = v[0];
        shown += " " + joined(v);
    } else if (m == "ESC") {
        settings_.red = v[0];
        settings_.green = v[1];
        settings_.blue = v[2];
        shown += " " + joined(v);
    } else {
        // Only DC, SD and CS reach this branch; a new command in the table without a branch of its
        // own would be taken for CS.
        const char digit = static_cast<char>(v[0]);
        (m == "DC" ? settings_.configuration : m == "SD" ? settings_.direction : settings_.cursor) = digit;
        shown += digit;
    }
    commands_.push_back(shown);
    // An empty mnemonic_ marks the gap between commands, where write ignores zero bytes.
    mnemonic_.clear();
    collecting_ = false;
}

std::vector<std::string> DigoleDisplay::commands()
{
    std::lock_guard lock(mutex_);
    return commands_;
}

void DigoleDisplay::clearCommands()
{
    std::lock_guard lock(mutex_);
    commands_.clear();
}

std::vector<std::string> DigoleDisplay::unknown()
{
    std::lock_guard lock(mutex_);
    return unknown_;
}

std::string DigoleDisplay::row(int r)
{
    std::lock_guard lock(mutex_);
    // find is used because operator[] would add an empty row to the grid; a row never written
    // reads as an empty string.
    const auto it = grid_.find(r);
    std::string s = it == grid_.end() ? std::string() : it->second;
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

std::vector<DigoleDisplay::Shape> DigoleDisplay::shapes()
{
    std::lock_guard lock(mutex_);
    return shapes_;
}

DigoleDisplay::Settings DigoleDisplay::settings()
{
    std::lock_guard lock(mutex_);
    return settings_;
}

} // namespace ondrel::sim
