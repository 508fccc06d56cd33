/*
 * Turns setting strings and button captions into the fixed-width texts and item numbers that the
 * tuning entries take, and holds the grid's button table. Numeric input goes through
 * ParsePresetInteger first, and a failure there comes back as an empty optional, so that the
 * caller can leave a control alone. ZeroPadded then writes the digits, after the value has been
 * widened, cut to 16 bits or left as it is. The radio-group functions have no failure result: an
 * unknown or empty setting falls to item 0.
 */
#include "app/preset_rules.h"

#include <charconv>
#include <cinttypes>
#include <cstdio>

namespace ondrel::app {

std::optional<int32_t> ParsePresetInteger(std::string_view text)
{
    int32_t value = 0;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    const auto [end, error] = std::from_chars(first, last, value);
    // from_chars stops at the first character it cannot use and still reports success, so "12a"
    // gives 12 with end at the 'a'; comparing end with last is what rejects it. A number such as
    // 2147483648 fails through error instead.
    if (error != std::errc{} || end != last || text.empty())
        return std::nullopt;
    return value;
}

// The precision counts digits only and is a minimum: -5 with 8 digits gives "-00000005", nine
// characters, and a longer number is written whole.
std::string ZeroPadded(int64_t value, int digits)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.*" PRId64, digits, value);
    return text;
}

std::optional<PresetOffset> PresetOffsetFromSetting(std::string_view setting)
{
    const std::optional<int32_t> offset = ParsePresetInteger(setting);
    if (!offset)
        return std::nullopt;
    // Widened before the negation below, since -2147483648 has no positive counterpart in 32 bits.
    // Zero takes the "-" branch with "00000000".
    const int64_t value = *offset;
    if (value > 0)
        return PresetOffset{"+", ZeroPadded(value, 8)};
    return PresetOffset{"-", ZeroPadded(-value, 8)};
}

std::optional<std::string> SymbolRatePresetText(int preset, std::string_view setting)
{
    const std::optional<int32_t> value = ParsePresetInteger(setting);
    if (!value)
        return std::nullopt;
    // A setting of 70000 becomes 70000 - 65536 = 4464, so "04464", for presets 1 and 6, but
    // "70000" for the others.
    if (preset == 1 || preset == 6)
        return ZeroPadded(static_cast<uint16_t>(*value), 5);
    return ZeroPadded(*value, 5);
}

int FplugItemFromSetting(std::string_view setting) { return setting == "B" ? 1 : 0; }

int LnbVoltageItemFromSetting(std::string_view setting)
{
    if (setting == "18")
        return 2;
    return setting == "13" ? 1 : 0;
}

int Tone22kItemFromSetting(std::string_view setting)
{
    if (setting == "TS")
        return 2;
    return setting == "On" ? 1 : 0;
}

namespace {

constexpr GridButton Column0[] = {{"F1", 91500}, {"F2", 93500}, {"F3", 95500}};
constexpr GridButton Column1[] = {{"F4", 93250}, {"F5", 94750}, {"F6", 96250}};
constexpr GridButton Column2[] = {{"F7", 92875},  {"F8", 93625},  {"F9", 94375},
                                  {"F10", 95125}, {"F11", 95875}, {"F12", 96625}};
constexpr GridButton Column3[] = {{"F13", 92750}, {"F14", 93750}, {"F15", 94250}, {"F16", 95250},
                                  {"F17", 95750}, {"F18", 96750}, {"F19", 97250}, {"F20", 97750},
                                  {"F21", 98250}, {"F22", 98750}, {"F23", 99250}};
constexpr GridButton Column4[] = {{"F24", 97600}, {"F25", 98000}, {"F26", 98400}, {"F27", 98800}, {"F28", 97200},
                                  {"F29", 97600}, {"F30", 98000}, {"F31", 98400}, {"F62", 98800}};
constexpr GridButton Column5[] = {{"F63", 93000}, {"F64", 94000}, {"F65", 95000}, {"F66", 96000},
                                  {"F67", 97000}, {"F68", 98000}, {"F69", 99000}};
constexpr GridButton Column6[] = {{"F70", 93500}, {"F71", 94500}, {"F72", 95500},
                                  {"F73", 96500}, {"F74", 97500}, {"F75", 98500}};
constexpr GridButton Column7[] = {{"F32", 97125}, {"F33", 97375}, {"F34", 97625}, {"F35", 97875}, {"F36", 98125},
                                  {"F37", 98375}, {"F38", 98625}, {"F39", 98875}, {"F40", 99125}, {"F41", 99375}};
constexpr GridButton Column8[] = {{"F42", 97050}, {"F43", 97250}, {"F44", 97450}, {"F45", 97650}, {"F46", 97850},
                                  {"F47", 98050}, {"F48", 98250}, {"F49", 98450}, {"F50", 98650}, {"F51", 98850}};
constexpr GridButton Column9[] = {{"F52", 97150}, {"F53", 97350}, {"F54", 97550}, {"F55", 97750}, {"F56", 97950},
                                  {"F57", 98150}, {"F58", 98350}, {"F59", 98550}, {"F60", 98750}, {"F61", 98950}};

// N is deduced from the array, so the count follows the table when buttons are added. The column
// keeps only a pointer to the array, which therefore needs static storage.
template <size_t N>
constexpr GridColumn column(GridButton head, const GridButton (&frequencies)[N], GridButton second = {nullptr, 0})
{
    return GridColumn{{head, second}, frequencies, static_cast<int>(N)};
}

} // namespace

const std::array<GridColumn, OscarGridColumns>& OscarGrid()
{
    static constexpr std::array<GridColumn, OscarGridColumns> grid = {
        column({"SR0", 2000}, Column0, {"SR1", 1500}),
        column({"SR2", 1000}, Column1),
        column({"SR3", 500}, Column2),
        column({"SR4", 333}, Column3),
        column({"SR5", 250}, Column4),
        column({"SR6", 166}, Column5),
        column({"SR7", 125}, Column6),
        column({"SR8", 100}, Column7),
        column({"SR9", 66}, Column8),
        column({"SR11", 33}, Column9),
    };
    return grid;
}

std::optional<std::string> GridFrequencyText(std::string_view caption)
{
    const std::optional<int32_t> value = ParsePresetInteger(caption);
    if (!value)
        return std::nullopt;
    // "91500" gives "10491500". The sum is made in 64 bits, so a caption near the 32-bit limit
    // cannot overflow it.
    return ZeroPadded(int64_t{*value} + OscarDownlinkBaseKhz, 8);
}

std::optional<std::string> GridSymbolRateText(std::string_view caption)
{
    const std::optional<int32_t> value = ParsePresetInteger(caption);
    if (!value)
        return std::nullopt;
    return ZeroPadded(static_cast<uint16_t>(*value), 5);
}

} // namespace ondrel::app
