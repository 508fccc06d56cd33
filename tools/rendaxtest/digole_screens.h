#pragma once
// The Digole display's byte strings the bench sends (the display's own command set: a mnemonic and its
// parameter bytes), as one table, and the demonstration screens made of them. Sending a screen stops at
// a refused command that must succeed; otherwise it gives the result of its last command.
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

namespace ondrel::rendaxtest {

enum class DigoleBytes : uint8_t {
    Clear,          // "CL"
    Backlight,      // "BL", 100, 0
    CursorOff,      // "CS0"
    DrawMode,       // "DC1"
    Direction0,     // "SD0"
    Direction1,     // "SD", 1, 0
    Font18,         // "SF", 18, 0
    Font10,         // "SF", 10, 0
    Font51,         // "SF", 51, 0
    NextLine,       // "TRT"
    Position10_0,   // "TP", 10, 0
    White,          // "ESC", 63, 63, 63, 0
    Background0,    // "BGC", 0, 0
    TunerSetup,     // "TTTUNER SETUP", 0
    Tuner1,         // "TTTUNER 1", 0
    Frequency1255,  // "TTFrequency: 1255MHz", 0
    SymbolRate250,  // "TTSymbol Rate: 250kS/s", 0
    Level45,        // "TTRF level: -45 dBm", 0
    Mer18,          // "TTMER:       18 dB", 0
    Frequency2395,  // "TTFrequency: 2395MHz", 0
    SymbolRate2000, // "TTSymbol Rate: 2000kS/s", 0
    Level75,        // "TTRF level: -75 dBm", 0
    Mer10,          // "TTMER:       10 dB", 0
    Rectangle,      // "DR", 110, 127, 210, 227
    LineVertical,   // "LN", 160, 127, 160, 227
    LineHorizontal, // "LN", 110, 177, 210, 177
    Circle,         // "CC", 160, 177, 37, 0, 0
    DotTopLeft,     // "CC", 134, 151, 3, 1, 0
    DotTopRight,    // "CC", 186, 151, 3, 1, 0
    DotBottomLeft,  // "CC", 134, 204, 3, 1, 0
    DotBottomRight, // "CC", 186, 204, 3, 1, 0
};

std::string_view DigoleString(DigoleBytes name);

// One step of a screen: a byte string, or a pause.
struct DigoleStep {
    DigoleBytes bytes = DigoleBytes::Clear;
    bool must = false;         // a refusal ends the screen with false
    uint32_t pauseMicros = 0;  // non-zero: a pause instead of a string
};

// The start screens of the master display (2.4" and 2.6") and of the aux display, and the constellation
// frame of the master display.
std::span<const DigoleStep> DigoleMasterScreen();
std::span<const DigoleStep> DigoleMaster26Screen();
std::span<const DigoleStep> DigoleAuxScreen();
std::span<const DigoleStep> DigoleConstellationScreen();

// Sends the steps through `send`; false at a refused must-step or a pause that fails, otherwise the
// result of the last string sent.
bool SendDigoleScreen(std::span<const DigoleStep> steps, const std::function<bool(std::string_view)>& send);

} // namespace ondrel::rendaxtest
