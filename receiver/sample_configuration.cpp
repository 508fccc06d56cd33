/*
 * Builds the text of a complete settings file out of the key lists that the settings reader
 * supplies, so names and defaults come from there and just the prose lives here. Two tables hold
 * that prose, one by section name and one by key name. The section names are collected first, in
 * reading order; then each section is printed with its keys as "key=default" under their
 * descriptions. Preset and programme keys that differ in their number share one table entry, found
 * by replacing the number with "<n>".
 */
#include "receiver/sample_configuration.h"

#include "receiver/config_settings.h"
#include "receiver/file_locations.h"
#include "receiver/profile_reader.h"

#include <cctype>
#include <set>
#include <utility>
#include <vector>

namespace ondrel::receiver {

namespace {

// Goes into the output as it stands, without passing through comment(), so each line has to bring
// its own ";" and its own line end. The sizes and rules quoted are plain text: a change in how the
// file is read has to be repeated here by hand.
constexpr const char* Header =
    "; ondrel's configuration: every setting with its default value.\n"
    ";\n"
    "; The receiver reads this file once, at start-up, and never writes it. A missing file, section or key\n"
    "; gives the default shown here. Sections and keys match without regard to case; a value is the text\n"
    "; after \"=\" without the blanks around it. Lines that begin with \";\" or \"#\" are comments. A file larger\n"
    "; than 1 MiB (1,048,576 bytes) is ignored whole, with a line in the log: every setting takes its default.\n"
    ";\n"
    "; Where it is read: the ondrelConfig.ini beside the program when there is one (in the build, or in a\n"
    "; folder of the program's own), else $XDG_CONFIG_HOME/ondrel/ondrelConfig.ini (~/.config/ondrel/),\n"
    "; which an installed receiver creates from this sample on its first start. A file named on the\n"
    "; command line (its name must begin with \"ondrelConfig\", e.g. ondrel ondrelConfigPortable.ini) is\n"
    "; read from the same folder instead, except for the programme list of [PIDs] (NbProgramsIni and its\n"
    "; rows) and [UDP], which always come from ondrelConfig.ini.\n";

// One line or more for each section, printed above its keys.
const std::pair<const char*, const char*> SectionDescriptions[] = {
    {"Position", "The window's place on the screen."},
    {"WebMonitoring", "Your station, as the reception reports give it, and where the reports go."},
    {"SRPresetButtons", "The eight symbol-rate buttons of the tuner panel."},
    {"FreqPresetButtons", "The eight frequency buttons of the tuner panel. Button 1 is applied at start-up. A down-converting\n"
                          "LNB's oscillator is a negative offset: Freq1Value=10491500 with Freq1Offset=-9750000 tunes\n"
                          "741500 kHz (QO-100's beacon through a 9750 MHz LNB)."},
    {"Report", "The carrier-to-noise ratios (C/N) a carrier needs, in dB (-50 to 50)."},
    {"PIDs", "The programmes: found in the stream automatically, or up to six given here. A programme's\n"
             "PIDs are decimal; its video codec is Mpeg2, H264 or H265, its audio codec MPA, AAC or AC3."},
    {"ScanAndLock", "How the demodulator searches for a carrier."},
    {"buttons", "The switches of the window at start-up: \"0\" off, any other value on, unless said otherwise."},
    {"Display", "Small displays on the board's I2C bus (Pro and \"+\" editions only)."},
    {"UDP", "Where the stream goes over UDP, and the group of the configuration messages."},
};

// What each key does. A key of the numbered presets and programme rows is found by its name with the
// number written "<n>".
const std::pair<const char*, const char*> KeyDescriptions[] = {
    {"Langue", "Language of the status texts: \"Français\" for French, any other value for English."},
    {"Totalbuffers", "Stream blocks (1316 bytes each) handed to the player at a time: 2 to 30."},
    {"Xposition", "Left edge of the window, in pixels."},
    {"YPosition", "Top edge of the window, in pixels."},
    {"DualScreen", "\"yes\": the full-screen views keep the window's left edge (for a second screen)."},
    {"Station_ID", "Your station's number at the report service."},
    {"ForumPassword", "Password sent with every report (never written to the log)."},
    {"OM_ID", "Your call sign, at most 8 characters; it also begins the names of recordings and data logs."},
    {"Locator", "Your locator."},
    {"Ville", "Your town."},
    {"DirectionAntenne", "Where your antenna points."},
    {"GainAntennedB", "Your antenna's gain, in dB."},
    {"GainPreamplidB", "Your preamplifier's gain, in dB."},
    {"ReportServer", "host or host:port of the report service; empty: no report is posted."},
    {"SR<n>Value", "Symbol rate of button n, in kS/s. SR1Value is also the symbol rate at start-up."},
    {"SR<n>Text", "Caption of button n."},
    {"Freq<n>Value", "Frequency of button n, in kHz."},
    {"Freq<n>Offset",
     "LNB offset of button n, in kHz: above 0 added to the frequency (\"+\"), 0 or below subtracted (\"-\")."},
    {"Freq<n>Doppler", "\"yes\" follows the carrier's drift (doppler/ISS)."},
    {"Freq<n>Text", "Caption of button n, and its name in the reports."},
    {"Freq<n>Fplug", "Input: \"B\" for the second input, any other value for input A."},
    {"Freq<n>LNBvoltage", "LNB supply: \"13\", \"18\", any other value off."},
    {"Freq<n>_22kHz", "22 kHz tone: \"On\", \"TS\" or any other value for off."},
    {"Calibration_ppm", "Frequency correction of the front end in ppm, used when the board holds none."},
    {"S2_QPSK_adjust", "Added to the C/N a DVB-S2 QPSK carrier needs."},
    {"S2_8PSK_adjust", "Added to the C/N a DVB-S2 8PSK carrier needs."},
    {"S2_16APSK_adjust", "Added to the C/N a DVB-S2 16APSK carrier needs."},
    {"S2_32APSK_adjust", "Added to the C/N a DVB-S2 32APSK carrier needs."},
    {"CNRmini_S_12", "C/N a DVB-S carrier of code rate 1/2 needs."},
    {"CNRmini_S_23", "C/N a DVB-S carrier of code rate 2/3 needs."},
    {"CNRmini_S_34", "C/N a DVB-S carrier of code rate 3/4 needs."},
    {"CNRmini_S_56", "C/N a DVB-S carrier of code rate 5/6 needs."},
    {"CNRmini_S_67", "C/N a DVB-S carrier of code rate 6/7 needs."},
    {"CNRmini_S_78", "C/N a DVB-S carrier of code rate 7/8 needs."},
    {"AutoPID", "\"no\" starts with the automatic programme choice off."},
    {"NbProgramsIni", "How many programmes below are used: 0 to 6 (7 to 10 count as 6, more as 0)."},
    {"Program<n>", "Name of programme n."},
    {"PIDVideo<n>", "Video PID of programme n."},
    {"PIDaudio<n>", "Audio PID of programme n."},
    {"CodecVideo<n>", "Video codec of programme n."},
    {"CodecAudio<n>", "Audio codec of programme n."},
    {"pllcorrection", "Any value but \"0\" turns the automatic carrier-loop corrections on."},
    {"SRscanmode", "\"wide\" searches a wide symbol-rate range, any other value a narrow one."},
    {"SRsearchMode", "\"0\" keeps the symbol rate fixed, any other value searches around it."},
    {"DVBmode", "DVBS, DVBS2 or AUTO (searches both)."},
    {"External_Auto", "\"yes\" applies received configuration messages at once."},
    {"V2LNBmodule", "\"yes\" when a \"+\" board carries the LNB supply module."},
    {"TS", "\"1\" crosses the demodulator's two stream outputs, any other value keeps them straight."},
    {"dsave_switch", "The data log (one line of measurements per report, in the working directory)."},
    {"web_switch", "The reports; \"1\", \"2\", \"3\" also choose the picture: QSL, Auto, Stop."},
    {"udp_switch", "The stream over UDP (see [UDP])."},
    {"record_switch", "Recording the stream to a file in the working directory."},
    {"TsErrorBit_switch", "The error bit of the demodulator's stream output: \"0\" on, \"1\" off."},
    {"Expert_switch", "The expert view."},
    {"Video_mode", "1 x1, 2 full screen, 3 full screen with the instruments, 4 maxi, 5 adapt."},
    {"LowSR_switch", "\"0\": low symbol-rate mode below 180 kS/s; any other value: below 6500 kS/s."},
    {"BBgainAuto_switch", "\"1\" automatic baseband gain; any other number sets the gain to half of it."},
    {"OLED", "\"yes\" when an OLED display is fitted."},
    {"Digole", "The Digole display: \"no\" or \"0\" none, \"22\" or \"26\" for those layouts, any other "
               "value the standard one."},
    {"TS_AddrUDP", "Address the stream datagrams go to."},
    {"TS_Port", "Their port."},
    {"TS_LocalIP", "Local address they are sent from; 0.0.0.0: the system chooses."},
    {"Conf_AddrUDP", "Multicast group of the configuration messages."},
    {"Conf_Port", "Its port."},
};

// `key` with its first run of digits written "<n>".
std::string numberedForm(std::string_view key)
{
    size_t start = 0;
    while (start < key.size() && !std::isdigit(static_cast<unsigned char>(key[start])))
        ++start;
    size_t end = start;
    while (end < key.size() && std::isdigit(static_cast<unsigned char>(key[end])))
        ++end;
    // Both indexes stand at the end of the key when it holds no digit. The empty result tells
    // entryFor that there is no second name to try.
    if (start == end)
        return {};
    // Freq3Offset has start 4 and end 5 and becomes Freq<n>Offset. Just the first run of digits is
    // replaced, so Freq3_22kHz becomes Freq<n>_22kHz and keeps its 22, as the table spells it.
    return std::string(key.substr(0, start)) + "<n>" + std::string(key.substr(end));
}

// Appends text to out as comment lines, cutting it at each line break, so a table entry can span
// several lines without carrying the "; " itself. The last line gets its line end here too, so the
// entries need none.
void comment(std::string& out, std::string_view text)
{
    size_t from = 0;
    // The test is <= so that the piece after the last line break is written even when it is empty.
    // For one letter, a line break and one letter, from takes the values 0, 2 and 4; two lines
    // come out, and 4 is past the size of 3.
    while (from <= text.size()) {
        const size_t to = std::min(text.find('\n', from), text.size());
        out += "; ";
        out += text.substr(from, to - from);
        out += '\n';
        from = to + 1;
    }
}

// Names are compared in lower case, in line with the reader's case-blind match, so another
// spelling in the key tables still finds its text. The view returned points at a string literal
// and stays valid. Empty means no entry, and the caller then leaves the comment out.
std::string_view sectionDescription(std::string_view section)
{
    for (const auto& [name, text] : SectionDescriptions)
        if (AsciiLower(name) == AsciiLower(section))
            return text;
    return {};
}

// Every key of the file, in the order read: the main file's, then the programme list, then [UDP].
std::vector<SettingKey> allKeys()
{
    // A list of its own, since the programme and UDP keys are appended below. The order matters:
    // SampleConfiguration prints sections by first appearance and their keys in this order.
    std::vector<SettingKey> keys = MainFileKeys();
    keys.push_back(ProgramCountKey());
    // Six rows, the highest programme number the sample offers. The row is held in a local so that
    // begin and end belong to the same vector.
    for (int i = 1; i <= 6; ++i) {
        const std::vector<SettingKey> row = ProgramRowKeys(i);
        keys.insert(keys.end(), row.begin(), row.end());
    }
    keys.insert(keys.end(), UdpKeys().begin(), UdpKeys().end());
    return keys;
}

// The entry of KeyDescriptions that describes `key`, or nullptr.
const std::pair<const char*, const char*>* entryFor(std::string_view key)
{
    const std::string numbered = numberedForm(key);
    // The key as given is tried first, because some names contain digits that are no preset
    // number: CNRmini_S_12 matches its own entry, while CNRmini_S_<n> is in no entry. Freq3Offset
    // fails as it stands and matches as Freq<n>Offset. Case counts here, unlike in the comparison
    // of sections.
    for (const std::string_view name : {key, std::string_view(numbered)})
        for (const auto& entry : KeyDescriptions)
            if (!name.empty() && name == entry.first)
                return &entry;
    return nullptr;
}

} // namespace

std::string_view SampleDescription(std::string_view key)
{
    // Both spellings work: Freq3Offset is found through its numbered form, and Freq<n>Offset,
    // which has no digit, directly by name. The view returned refers to the table's literal, so it
    // outlives the key passed in.
    const auto* entry = entryFor(key);
    return entry ? entry->second : std::string_view();
}

std::string SampleConfiguration()
{
    const std::vector<SettingKey> keys = allKeys();
    // Sections in the order they first appear, each with all of its keys (a section repeated in the
    // read order, such as [PIDs], is written once).
    std::vector<std::string> sections;
    // Collects the section names without duplicates, keeping the spelling met first. A vector is
    // searched instead of using a set because the order of first appearance has to be kept.
    for (const SettingKey& k : keys) {
        bool known = false;
        for (const std::string& s : sections)
            known = known || AsciiLower(s) == AsciiLower(k.section);
        if (!known)
            sections.push_back(k.section);
    }

    std::string out = Header;
    std::set<std::string_view> described; // a numbered key's description is written once, above n = 1
    for (const std::string& section : sections) {
        out += "\n[" + section + "]\n";
        if (const std::string_view text = sectionDescription(section); !text.empty()) {
            comment(out, text);
            out += '\n';
        }
        // Goes over the whole key list again for each section, which gathers keys that lie apart
        // in the reading order under one heading.
        for (const SettingKey& k : keys) {
            if (AsciiLower(k.section) != AsciiLower(section))
                continue;
            // insert reports true just the first time a name goes in: Freq1Offset writes the
            // description, Freq2Offset finds the name present and gets its "key=value" line alone.
            // A key with no entry is still written, without a comment.
            if (const auto* entry = entryFor(k.key); entry && described.insert(entry->first).second)
                comment(out, entry->second);
            out += k.key + "=" + k.defaultValue + "\n";
        }
    }
    return out;
}

} // namespace ondrel::receiver
