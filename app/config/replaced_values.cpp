/*
 * Works out which configuration values the program replaces or ignores and words one log line for
 * each. CheckMainValue picks a rule by the key and hands the text to a small checker, which
 * returns nothing for a value taken as it stands, or else a reason and a consequence.
 * ReplacedValueLines runs it over the main file's keys, then lets CheckSecondValues append to the
 * same list. No setting is changed here: the replacement is only computed again for the message,
 * so each rule has to agree with what the configuration read does.
 */
#include "app/config/replaced_values.h"

#include "app/config/calibration_record.h"
#include "app/config/config_conversions.h"
#include "app/preset_rules.h"
#include "stream/programmes/codec_choice.h"
#include "stream/programmes/programme_texts.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>

namespace ondrel::app {

namespace {

const char* const Ignored = "the setting is ignored";

std::string Instead(const std::string& used) { return used + " is used instead"; }

// What one key's value becomes, when it is not taken as it stands.
struct Replacement {
    // A fragment without a verb, such as "not a whole number"; the consequence beside it is a
    // clause of its own, such as "0 is used instead".
    std::string reason;
    std::string consequence;
};
using Check = std::optional<Replacement>;

// The match is exact, case and blanks included: "Yes" does not match "yes".
bool OneOf(std::string_view value, std::initializer_list<std::string_view> words)
{
    return std::find(words.begin(), words.end(), value) != words.end();
}

// A key that knows a few words and takes `used` for any other text.
Check Words(std::string_view value, std::initializer_list<std::string_view> words, const std::string& wordList,
            const std::string& used)
{
    if (OneOf(value, words))
        return std::nullopt;
    return Replacement{"not " + wordList, Instead(used)};
}

Check YesNo(std::string_view value, const std::string& used)
{
    return Words(value, {"yes", "no"}, "\"yes\" or \"no\"", used);
}

// A whole number the program keeps within [low, high] (`kept` is what it makes of it), or `invalid`
// when the text is no number.
Check Integer(std::string_view value, int64_t low, int64_t high, const std::function<int64_t(int32_t)>& kept,
              const std::string& invalid)
{
    const std::optional<int32_t> n = ParseInteger(value);
    if (!n)
        return Replacement{"not a whole number", invalid};
    const int64_t used = kept(*n);
    // Only a value that `kept` changes is reported. `low` and `high` serve the message alone, so
    // they have to describe the same range as `kept`.
    if (used == *n)
        return std::nullopt;
    return Replacement{"outside " + std::to_string(low) + " to " + std::to_string(high), Instead(std::to_string(used))};
}

// A decibel value of the [Report] section (a decimal number within +-MaxReportDb), else `fallback`.
Check Decibels(std::string_view value, const std::string& fallback)
{
    const std::optional<double> dB = ParseDecimal(value);
    // A NaN fails this comparison too, so it would be reported like a value out of range.
    if (dB && std::fabs(*dB) <= MaxReportDb)
        return std::nullopt;
    // The limits are spelled out in the text and do not follow MaxReportDb if it changes.
    return Replacement{"not a number of dB from -50 to 50", Instead(fallback)};
}

// The baseband gain of BBgainAuto_switch on the module in use (as the configuration read applies it).
Check BasebandGain(std::string_view value, uint8_t kind)
{
    const std::optional<int32_t> v = ParseInteger(value);
    if (!v)
        return Replacement{"not a whole number", Ignored};
    // On these kinds the value 1 is reported; on the others it is taken without a line.
    const bool noAutomaticGain = kind == 2 || kind == 5 || kind == 6;
    if (*v == 1)
        return noAutomaticGain ? Check(Replacement{"the automatic gain, which this tuner does not have",
                                                   "the manual gain is kept"})
                               : std::nullopt;
    // Any value but 1 carries the gain step in its half, rounded toward zero: 16 and 17 both give
    // step 8, while 18 gives 9 and is reported.
    const int g = *v / 2;
    switch (kind) {
    case 1:
    case 2:
    case 4:
    case 5:
    case 6:
    case 7:
        if (g < 0 || g > 8)
            return Replacement{"a gain step outside 0 to 8", Instead("step 0")};
        return std::nullopt;
    case 3:
        if (g < -5 || g > 7)
            return Replacement{"a gain step outside -5 to 7", Instead("step 0")};
        return std::nullopt;
    default: return std::nullopt; // no front end: no gain is set
    }
}

Check VideoMode(std::string_view value)
{
    const std::optional<int32_t> n = ParseInteger(value);
    // A text that is no number becomes 0, which the range test below turns into an ignored
    // setting. Otherwise the low byte decides: 258 gives mode 2 and is reported as replaced, 256
    // gives 0 and is ignored.
    const int low = n ? Low8(*n) : 0;
    if (low < 1 || low > 5)
        return Replacement{"not 1 to 5", Ignored};
    if (low != *n)
        return Replacement{"not 1 to 5", Instead(std::to_string(low))};
    return std::nullopt;
}

// The checks of the main file's keys that the program does not take as they stand.
Check CheckMainValue(const std::string& key, const std::string& value, const ConfigReadContext& context,
                     bool calibrationFromEeprom)
{
    // The value is cut to 16 bits before the clamp, so 40 becomes 30, but 65546 becomes 10.
    if (key == "Totalbuffers")
        return Integer(value, 2, 30, [](int32_t n) { return std::clamp<int32_t>(Low16(n), 2, 30); }, Instead("6"));
    // A number too large for 16 bits wraps and is not clamped: 40000 becomes -25536. Only a text
    // that is no number leaves the setting ignored.
    if (key == "Xposition" || key == "YPosition")
        return Integer(value, -32768, 32767, [](int32_t n) { return Signed16(n); }, Ignored);
    if (key == "DualScreen")
        return YesNo(value, "\"no\"");
    // Matches "SR", one character for the preset, then "Value"; the size test keeps longer keys
    // out.
    if (key.rfind("SR", 0) == 0 && key.size() == 8 && key.compare(3, 5, "Value") == 0) {
        const int n = key[2] - '0';
        const std::optional<int32_t> rate = ParsePresetInteger(value);
        if (!rate)
            return Replacement{"not a whole number", "the preset leaves the symbol rate as it is"};
        // For presets 1 and 6 the number is cut to 16 unsigned bits, so 70000 is reported as 4464.
        // The other presets take any whole number.
        if ((n == 1 || n == 6) && (*rate < 0 || *rate > 65535))
            return Replacement{"outside 0 to 65535", Instead(std::to_string(static_cast<uint16_t>(*rate)))};
        return std::nullopt;
    }
    // The preset's character stands at index 4 and the field name starts at index 5. A field with
    // no rule below gives no line.
    if (key.rfind("Freq", 0) == 0 && key.size() > 5) {
        const std::string field = key.substr(5);
        if (field == "Value" && !ParsePresetInteger(value))
            return Replacement{"not a whole number", "the preset tunes nothing"};
        if (field == "Offset" && !ParsePresetInteger(value))
            return Replacement{"not a whole number", "the preset leaves the LNB offset as it is"};
        if (field == "Doppler")
            return YesNo(value, "\"no\"");
        if (field == "Fplug")
            return Words(value, {"A", "B"}, "\"A\" or \"B\"", "\"A\"");
        if (field == "LNBvoltage")
            return Words(value, {"0", "13", "18"}, "0, 13 or 18", "0");
        if (field == "_22kHz")
            return Words(value, {"Off", "On", "TS"}, "\"Off\", \"On\" or \"TS\"", "\"Off\"");
        return std::nullopt;
    }
    if (key == "Calibration_ppm") {
        const std::optional<double> ppm = ParseDecimal(value);
        // With the correction taken from the board's record, even an unreadable text here has no
        // effect and gives no line.
        if (calibrationFromEeprom || (ppm && std::fabs(*ppm) <= MaxCalibrationPpm))
            return std::nullopt;
        return Replacement{"not a number of ppm from -100 to 100", Instead("0")};
    }
    if (key.rfind("S2_", 0) == 0)
        return Decibels(value, "0");
    if (key.rfind("CNRmini_S_", 0) == 0) {
        const auto& keys = receiver::MainFileKeys();
        const auto it = std::find_if(keys.begin(), keys.end(), [&](const receiver::SettingKey& k) { return k.key == key; });
        // `it` is used without a test for the end: the key has to come from MainFileKeys, as it
        // does in the loop of ReplacedValueLines.
        return Decibels(value, it->defaultValue);
    }
    if (key == "AutoPID")
        return YesNo(value, "\"yes\"");
    if (key == "SRscanmode")
        return Words(value, {"wide", "narrow"}, "\"wide\" or \"narrow\"", "\"narrow\"");
    if (key == "SRsearchMode")
        return Words(value, {"0", "1"}, "0 (fixed) or 1 (scan)", "1 (scan)");
    if (key == "DVBmode")
        return OneOf(value, {"DVBS", "DVBS2", "AUTO"}) ? std::nullopt
                                                       : Check(Replacement{"not DVBS, DVBS2 or AUTO", Ignored});
    if (key == "External_Auto" || key == "V2LNBmodule")
        return YesNo(value, "\"no\"");
    if (key == "TS")
        return Words(value, {"0", "1", "2"}, "1 (on) or 2 (off)", "2 (off)");
    // Any low 16 bits above 1 count as 1: 5 becomes 1, while 65536 becomes 0.
    if (key == "TsErrorBit_switch")
        return Integer(value, 0, 1, [](int32_t n) { return std::min<int>(Low16(n), 1); }, Ignored);
    if (key == "Video_mode")
        return VideoMode(value);
    if (key == "BBgainAuto_switch")
        return BasebandGain(value, context.NimKind);
    // On the other editions this key falls through to the end and is never reported.
    if (key == "OLED" && (context.EditionPro || context.EditionPlus))
        return YesNo(value, "\"no\"");
    return std::nullopt;
}

// The programme count and rows of the second file's [PIDs] section.
void CheckSecondValues(const receiver::ConfigSettings& values, MemoLines& lines)
{
    const auto add = [&lines](const std::string& section, const std::string& key, const std::string& value,
                              const Check& check) {
        if (check)
            lines.push_back(receiver::ReplacedValueLine(section, key, value, check->reason, check->consequence));
    };
    const receiver::SettingKey countKey = receiver::ProgramCountKey();
    const std::string count = values.Get(countKey.key);
    const std::optional<int32_t> n = ParseInteger(count);
    int programmes = 0;
    // Only the low byte counts. Up to 10 it is cut to 6, above 10 it gives no programmes at all: 8
    // becomes 6, 12 becomes 0, 258 becomes 2.
    if (n && Low8(*n) <= 10)
        programmes = std::min<int>(Low8(*n), 6);
    // Compared with the whole number, not its low byte, so 258 is reported although 2 programmes
    // are used.
    if (!n || programmes != *n)
        add(countKey.section, countKey.key, count, Replacement{"not 0 to 6", Instead(std::to_string(programmes))});

    // Rows are numbered from 1, and those beyond the count in use are not checked. With a count of
    // 0 the section gives at most the count's own line.
    for (int i = 1; i <= programmes; ++i) {
        const std::vector<receiver::SettingKey> keys = receiver::ProgramRowKeys(i);
        // Name, video PID, audio PID, video codec, audio codec.
        for (size_t k = 1; k <= 2; ++k) {
            const std::string pid = values.Get(keys[k].key);
            if (!stream::PidFromText(pid))
                add(keys[k].section, keys[k].key, pid,
                    Replacement{"not a PID (0 to 65535)", "the programme's button keeps the PIDs in force"});
        }
        const std::string video = values.Get(keys[3].key);
        // Item 0 alone does not mean an unknown codec, as a text starting with "Mpeg2" is accepted
        // whatever its item. Only those first five characters are compared.
        if (stream::VideoItemOfProgramme(video) == 0 && stream::FirstChars(video, 5) != "Mpeg2")
            add(keys[3].section, keys[3].key, video, Replacement{"not Mpeg2, H264 or H265", Instead("Mpeg2")});
        const std::string audio = values.Get(keys[4].key);
        // Three characters decide, so whatever follows the codec's name is not reported.
        if (!stream::AudioItemOfCodec(stream::FirstChars(audio, 3)))
            add(keys[4].section, keys[4].key, audio, Replacement{"not MPA, AAC or AC3", Instead("MPA")});
    }
}

} // namespace

MemoLines ReplacedValueLines(const receiver::ConfigSettings& mainValues, const receiver::ConfigSettings& secondValues,
                             const ConfigReadContext& context, bool calibrationFromEeprom)
{
    MemoLines lines;
    for (const receiver::SettingKey& k : receiver::MainFileKeys()) {
        const std::string value = mainValues.Get(k.key);
        // An empty check is false here, so values taken as they stand add nothing and the lines
        // keep the order of the key table.
        if (const Check check = CheckMainValue(k.key, value, context, calibrationFromEeprom))
            lines.push_back(receiver::ReplacedValueLine(k.section, k.key, value, check->reason, check->consequence));
    }
    CheckSecondValues(secondValues, lines);
    return lines;
}

} // namespace ondrel::app
