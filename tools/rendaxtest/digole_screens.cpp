/*
 * Holds the Digole display commands as fixed byte strings, describes four demonstration screens as
 * tables of steps over them, and plays such a table through a send function given by the caller. A
 * table names its strings by DigoleBytes, and DigoleString turns each name into bytes at the
 * moment of sending. Steps marked as must end the screen when they fail, while a failure of the
 * others is passed over. Pauses are steps too, so timing is part of the table.
 */
#include "digole_screens.h"

#include "hardware/clock.h"

#include <array>

namespace ondrel::rendaxtest {

namespace {

// A string literal's bytes without the literal's own terminating zero ...
template <size_t N>
constexpr std::string_view Bytes(const char (&s)[N])
{
    // The length comes from the array type, so zeros inside a command survive: "BGC\0\0" gives 5
    // bytes. Whoever sends the view must use its size and not look for a terminator.
    return {s, N - 1};
}
// ... and with it: a Digole text ends with a zero byte.
template <size_t N>
constexpr std::string_view WithZero(const char (&s)[N])
{
    // "TTTUNER 1" has 9 characters and gives 10 bytes.
    return {s, N};
}

// The position in this table is the numeric value of the DigoleBytes name, so both must keep the
// same order. Leaving a string out would still compile: the later ones would shift and the last
// entry would be empty.
constexpr std::array<std::string_view, 31> strings{
    Bytes("CL"),
    Bytes("BL\x64\0"),
    Bytes("CS0"),
    Bytes("DC1"),
    Bytes("SD0"),
    Bytes("SD\x01\0"),
    Bytes("SF\x12\0"),
    Bytes("SF\x0a\0"),
    Bytes("SF\x33\0"),
    Bytes("TRT"),
    Bytes("TP\x0a\0"),
    Bytes("ESC\x3f\x3f\x3f\0"),
    Bytes("BGC\0\0"),
    WithZero("TTTUNER SETUP"),
    WithZero("TTTUNER 1"),
    WithZero("TTFrequency: 1255MHz"),
    WithZero("TTSymbol Rate: 250kS/s"),
    WithZero("TTRF level: -45 dBm"),
    WithZero("TTMER:       18 dB"),
    WithZero("TTFrequency: 2395MHz"),
    WithZero("TTSymbol Rate: 2000kS/s"),
    WithZero("TTRF level: -75 dBm"),
    WithZero("TTMER:       10 dB"),
    Bytes("DR\x6e\x7f\xd2\xe3"),
    Bytes("LN\xa0\x7f\xa0\xe3"),
    Bytes("LN\x6e\xb1\xd2\xb1"),
    Bytes("CC\xa0\xb1\x25\0\0"),
    Bytes("CC\x86\x97\x03\x01\0"),
    Bytes("CC\xba\x97\x03\x01\0"),
    Bytes("CC\x86\xcc\x03\x01\0"),
    Bytes("CC\xba\xcc\x03\x01\0"),
};

using B = DigoleBytes;
constexpr uint32_t oneSecond = 1'000'000;

// For commands without which the rest of the screen is pointless: a failed send stops it there.
constexpr DigoleStep Must(B b) { return {b, true, 0}; }
constexpr DigoleStep Send(B b) { return {b, false, 0}; }
// Clear only fills the field and is not sent, because the player looks at the pause first. The
// time must not be 0, or the step would be played as a Clear.
constexpr DigoleStep Pause(uint32_t micros) { return {B::Clear, false, micros}; }

// The last two steps come after the one second pause, and the final one decides the result of the
// whole screen.
constexpr DigoleStep masterScreen[] = {
    Must(B::Clear), Send(B::Backlight), Must(B::CursorOff), Must(B::DrawMode), Send(B::Direction0), Send(B::Font18),
    Send(B::TunerSetup), Send(B::NextLine), Send(B::Font10),
    Send(B::Frequency1255), Send(B::NextLine), Send(B::SymbolRate250), Send(B::NextLine),
    Send(B::Level45), Send(B::NextLine), Send(B::Mer18), Send(B::NextLine), Send(B::NextLine),
    Send(B::Frequency2395), Send(B::NextLine), Send(B::SymbolRate2000), Send(B::NextLine),
    Send(B::Level75), Send(B::NextLine), Send(B::Mer10), Send(B::NextLine),
    Pause(oneSecond), Send(B::White), Send(B::Background0),
};

// Differs from the master screen in its direction and its single font, and has no title line.
constexpr DigoleStep master26Screen[] = {
    Must(B::Clear), Send(B::Backlight), Must(B::CursorOff), Must(B::DrawMode), Send(B::Direction1), Send(B::NextLine),
    Send(B::Font51),
    Send(B::Frequency1255), Send(B::NextLine), Send(B::SymbolRate250), Send(B::NextLine),
    Send(B::Level45), Send(B::NextLine), Send(B::Mer18), Send(B::NextLine), Send(B::NextLine),
    Send(B::Frequency2395), Send(B::NextLine), Send(B::SymbolRate2000), Send(B::NextLine),
    Send(B::Level75), Send(B::NextLine), Send(B::Mer10), Send(B::NextLine),
    Pause(oneSecond), Send(B::White), Send(B::Background0),
};

// Sends no backlight command and has no pause, so it ends with the last line of text.
constexpr DigoleStep auxScreen[] = {
    Must(B::Clear), Must(B::CursorOff), Must(B::DrawMode), Send(B::Direction0), Send(B::Font18),
    Send(B::TunerSetup), Send(B::NextLine), Send(B::Font10),
    Send(B::Frequency1255), Send(B::NextLine), Send(B::SymbolRate250), Send(B::NextLine),
    Send(B::Level45), Send(B::NextLine), Send(B::Mer18), Send(B::NextLine), Send(B::NextLine),
    Send(B::Frequency2395), Send(B::NextLine), Send(B::SymbolRate2000), Send(B::NextLine),
    Send(B::Level75), Send(B::NextLine), Send(B::Mer10), Send(B::NextLine),
};

// Shows the values of one tuner only, then draws the frame, the axes and the dots after the text.
// Here the draw mode is not set.
constexpr DigoleStep constellationScreen[] = {
    Must(B::Clear), Send(B::Backlight), Must(B::CursorOff), Send(B::Direction1), Send(B::Font51), Send(B::Position10_0),
    Send(B::Tuner1), Send(B::NextLine), Send(B::Font51),
    Send(B::Frequency1255), Send(B::NextLine), Send(B::SymbolRate250), Send(B::NextLine),
    Send(B::Level45), Send(B::NextLine), Send(B::Mer18), Send(B::NextLine),
    Send(B::Rectangle), Send(B::LineVertical), Send(B::LineHorizontal), Send(B::Circle), Send(B::DotTopLeft),
    Send(B::DotTopRight), Send(B::DotBottomLeft), Send(B::DotBottomRight),
};

} // namespace

// A name beyond the table makes at() throw std::out_of_range instead of reading past the end.
std::string_view DigoleString(DigoleBytes name) { return strings.at(static_cast<size_t>(name)); }

// The spans refer to tables with static storage, so they stay valid for the whole run.
std::span<const DigoleStep> DigoleMasterScreen() { return masterScreen; }
std::span<const DigoleStep> DigoleMaster26Screen() { return master26Screen; }
std::span<const DigoleStep> DigoleAuxScreen() { return auxScreen; }
std::span<const DigoleStep> DigoleConstellationScreen() { return constellationScreen; }

// The result is that of the last string sent, not of all: if one text line fails but the final
// command goes through, the screen still returns true. A failed wait returns false at once.
bool SendDigoleScreen(std::span<const DigoleStep> steps, const std::function<bool(std::string_view)>& send)
{
    // A table that is empty or holds only pauses sends nothing and so returns false.
    bool last = false;
    for (const DigoleStep& step : steps) {
        if (step.pauseMicros) {
            if (!WaitMicroseconds(step.pauseMicros))
                return false;
            // A pause leaves the result of the string before it standing.
            continue;
        }
        last = send(DigoleString(step.bytes));
        if (step.must && !last)
            return false;
    }
    return last;
}

} // namespace ondrel::rendaxtest
