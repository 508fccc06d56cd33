#pragma once
// What the frequency and symbol-rate presets and the OSCAR-100 grid put into the tuning entries: the
// parsing of their settings and the texts they write. Pure functions; the handlers are app::Presets.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ondrel::app {

// A whole decimal text as a signed 32-bit integer: an optional '-' and digits, nothing else (no blanks,
// no '+', no locale). Anything else, or a value out of range, does not parse.
std::optional<int32_t> ParsePresetInteger(std::string_view text);

// printf's "%.<digits>d" of a value (a negative value keeps its sign in front of the digits).
std::string ZeroPadded(int64_t value, int digits);

// The LNB offset controls a preset's offset setting gives: the sign button's caption and the magnitude.
struct PresetOffset {
    std::string sign; // "+" above 0, else "-"
    std::string text; // the magnitude, eight digits
};
// Nothing when the setting does not parse (the controls keep what they show).
std::optional<PresetOffset> PresetOffsetFromSetting(std::string_view setting);

// The symbol-rate entry's text of symbol-rate preset n (1..8) from its setting: five digits, presets 1 and
// 6 keeping the low 16 bits of the number, the others all 32. Nothing when the setting does not parse.
std::optional<std::string> SymbolRatePresetText(int preset, std::string_view setting);

// The item a preset selects in each radio group.
int FplugItemFromSetting(std::string_view setting);      // "B" -> 1, else 0 ("A")
int LnbVoltageItemFromSetting(std::string_view setting); // "18" -> 2, "13" -> 1, else 0
int Tone22kItemFromSetting(std::string_view setting);    // "TS" -> 2, "On" -> 1, else 0

// The OSCAR-100 grid: each symbol-rate button heads a column of frequency buttons. Captions are kS/s and
// kHz above 10,400,000.
struct GridButton {
    const char* name;
    int caption;
};
struct GridColumn {
    std::array<GridButton, 2> heads; // a second head only in the first column (its name nullptr otherwise)
    const GridButton* frequencies;
    int frequencyCount;
};
inline constexpr int OscarGridColumns = 10;
inline constexpr int OscarFrequencyButtons = 75;
inline constexpr int OscarSymbolRateButtons = 11;
inline constexpr int32_t OscarDownlinkBaseKhz = 10'400'000;
const std::array<GridColumn, OscarGridColumns>& OscarGrid();

// The frequency entry's text for a grid frequency caption: caption + 10,400,000 kHz, eight digits.
// Nothing when the caption does not parse.
std::optional<std::string> GridFrequencyText(std::string_view caption);
// The symbol-rate entry's text for a grid symbol-rate caption: low 16 bits, five digits.
std::optional<std::string> GridSymbolRateText(std::string_view caption);

} // namespace ondrel::app
