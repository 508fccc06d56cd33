/*
 * Supplies the configuration keys with their default texts and holds the settings stored under
 * them. The key lists are plain data, built in the order the file is to be read; the preset keys
 * are generated from small tables and the programme rows from their number. ConfigSettings keeps
 * its entries in a vector, which preserves insertion order, and finds them through a map from
 * lower-case key to position. The section is no part of that lookup, so a key name stands for one
 * setting across sections.
 */
#include "receiver/config_settings.h"
#include "receiver/profile_reader.h"

namespace ondrel::receiver {

namespace {

// Joins three runs in reading order: the general keys, the numbered presets, then the rest. Moving
// a run changes the order callers see.
std::vector<SettingKey> BuildMainFileKeys()
{
    std::vector<SettingKey> keys = {
        {"Language", "Langue", "Français"},
        {"TSbuffer", "Totalbuffers", "10"},
        {"Position", "Xposition", "0"},
        {"Position", "YPosition", "0"},
        {"Position", "DualScreen", "no"},
        {"WebMonitoring", "Station_ID", "0"},
        {"WebMonitoring", "ForumPassword", "Lanterns"}, // sent with the reports only; never logged
        {"WebMonitoring", "OM_ID", "NO-INI"},
        {"WebMonitoring", "Locator", "IN86XC"},
        {"WebMonitoring", "Ville", "Ocean"},
        {"WebMonitoring", "DirectionAntenne", "Omni"},
        {"WebMonitoring", "GainAntennedB", "0"},
        {"WebMonitoring", "GainPreamplidB", "0"},
        {"WebMonitoring", "ReportServer", ""}, // host[:port] of the report service; empty: nothing is posted
    };

    struct SrPreset {
        const char* value;
        const char* text;
    };
    static constexpr SrPreset Sr[8] = {
        {"0250", "SR250"}, {"0333", "SR333"},     {"2000", "SR2000"}, {"4000", "SR4000"},
        {"22000", "SR22000"}, {"0250", "SR250"}, {"0333", "SR333"},   {"2000", "SR2000"},
    };
    // Key names count from 1, the table from 0: n = 3 gives SR3Value 2000 and SR3Text SR2000.
    // Slots 6 to 8 repeat the first three.
    for (int n = 1; n <= 8; ++n) {
        const std::string i = std::to_string(n);
        keys.push_back({"SRPresetButtons", "SR" + i + "Value", Sr[n - 1].value});
        keys.push_back({"SRPresetButtons", "SR" + i + "Text", Sr[n - 1].text});
    }

    struct FreqPreset {
        const char* value;
        const char* offset;
        const char* text;
    };
    static constexpr FreqPreset Freq[8] = {
        {"01255000", "00000000", "1255Mhz"},   {"01280000", "00000000", "1280Mhz"},
        {"01337000", "00000000", "437Mhz"},    {"01788000", "00000010", "11538 Mhz"},
        {"01847000", "00000010", "11597 MHz"}, {"01255000", "00000000", "1255Mhz"},
        {"01280000", "00000000", "1280Mhz"},   {"01337000", "00000000", "437Mhz"},
    };
    for (int n = 1; n <= 8; ++n) {
        // Each preset yields seven keys with this prefix; n = 5 gives Freq5Value 01847000,
        // Freq5Offset 00000010 and, with the underscore, Freq5_22kHz Off.
        const std::string f = "Freq" + std::to_string(n);
        const FreqPreset& p = Freq[n - 1];
        keys.push_back({"FreqPresetButtons", f + "Value", p.value});
        keys.push_back({"FreqPresetButtons", f + "Offset", p.offset});
        keys.push_back({"FreqPresetButtons", f + "Doppler", "no"});
        keys.push_back({"FreqPresetButtons", f + "Text", p.text});
        keys.push_back({"FreqPresetButtons", f + "Fplug", "A"});
        keys.push_back({"FreqPresetButtons", f + "LNBvoltage", "0"});
        keys.push_back({"FreqPresetButtons", f + "_22kHz", "Off"});
    }

    const std::vector<SettingKey> rest = {
        {"NIMcalibration", "Calibration_ppm", "0"},
        {"Report", "S2_QPSK_adjust", "0"},
        {"Report", "S2_8PSK_adjust", "0"},
        {"Report", "S2_16APSK_adjust", "0"},
        {"Report", "S2_32APSK_adjust", "0"},
        {"Report", "CNRmini_S_12", "1.7"},
        {"Report", "CNRmini_S_23", "3.3"},
        {"Report", "CNRmini_S_34", "4.2"},
        {"Report", "CNRmini_S_56", "5.1"},
        {"Report", "CNRmini_S_67", "5.5"},
        {"Report", "CNRmini_S_78", "5.8"},
        {"PIDs", "AutoPID", "yes"},
        {"ScanAndLock", "pllcorrection", "0"},
        {"ScanAndLock", "SRscanmode", "narrow"},
        {"ScanAndLock", "SRsearchMode", "1"},
        {"modulation", "DVBmode", "DVBS"},
        {"WorkingMode", "External_Auto", "no"},
        {"RendaxV2", "V2LNBmodule", "no"},
        {"buttons", "TS", "2"},
        {"buttons", "dsave_switch", "0"},
        {"buttons", "web_switch", "0"},
        {"buttons", "udp_switch", "0"},
        {"buttons", "record_switch", "0"},
        {"buttons", "TsErrorBit_switch", "0"},
        {"buttons", "Expert_switch", "0"},
        {"buttons", "Video_mode", "1"},
        {"buttons", "LowSR_switch", "0"},
        {"buttons", "BBgainAuto_switch", "0"},
        {"Display", "OLED", "no"},
        {"Display", "Digole", "no"},
    };
    keys.insert(keys.end(), rest.begin(), rest.end());
    return keys;
}

} // namespace

void ConfigSettings::Set(std::string_view key, std::string value)
{
    std::string lower = AsciiLower(key);
    const auto it = index_.find(lower);
    if (it != index_.end()) {
        // The position and the first spelling of the key stay: setting Language and then LANGUAGE
        // leaves one entry, named Language, with the second value.
        entries_[it->second].value = std::move(value);
        return;
    }
    // The size before the append is the new entry's position. Entries are never removed or
    // reordered, so stored positions stay right.
    index_.emplace(std::move(lower), entries_.size());
    entries_.push_back({std::string(key), std::move(value)});
}

const std::string* ConfigSettings::Find(std::string_view key) const
{
    const auto it = index_.find(AsciiLower(key));
    // The pointer leads into `entries_`: a Set that appends may move the entries and leave it
    // dangling, and one on the same key changes the text it shows.
    return it == index_.end() ? nullptr : &entries_[it->second].value;
}

std::string ConfigSettings::Get(std::string_view key) const
{
    const std::string* value = Find(key);
    // The result is a copy, which later calls of Set do not touch; a missing key and an empty
    // value look the same here.
    return value ? *value : std::string();
}

const std::vector<SettingKey>& MainFileKeys()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<SettingKey> keys = BuildMainFileKeys();
    return keys;
}

std::vector<SettingKey> ProgramRowKeys(int i)
{
    const std::string n = std::to_string(i);
    // For row 3 the key Program3 has its own name as default, and both PID keys have 00000.
    return {
        {"PIDs", "Program" + n, "Program" + n},   {"PIDs", "PIDVideo" + n, "00000"},
        {"PIDs", "PIDaudio" + n, "00000"},        {"PIDs", "CodecVideo" + n, "Mpeg2"},
        {"PIDs", "CodecAudio" + n, "MPA"},
    };
}

SettingKey ProgramCountKey() { return {"PIDs", "NbProgramsIni", "0"}; }

const std::vector<SettingKey>& UdpKeys()
{
    static const std::vector<SettingKey> keys = {
        {"UDP", "TS_AddrUDP", "230.0.0.1"},    {"UDP", "TS_Port", "1234"}, {"UDP", "TS_LocalIP", "0.0.0.0"},
        {"UDP", "Conf_AddrUDP", "231.0.0.1"}, {"UDP", "Conf_Port", "5678"},
    };
    return keys;
}

std::string ReplacedValueLine(std::string_view section, std::string_view key, std::string_view value,
                              std::string_view reason, std::string_view consequence)
{
    // Appending in place avoids a temporary string for each part; the line ends without a line
    // break.
    std::string line = "[";
    line.append(section).append("] ").append(key).append("=").append(value).append(": ");
    line.append(reason).append("; ").append(consequence);
    return line;
}

} // namespace ondrel::receiver
