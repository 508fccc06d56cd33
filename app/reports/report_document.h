#pragma once
// The reception report: the XML document the report thread posts to the report service and the
// comma-separated line it appends to the data log, both built from one snapshot of the window's values,
// the shared words of the receiver state and the station's settings. Pure functions.
#include "receiver/receiver_state.h"

#include <array>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

namespace pugi {
class xml_document;
class xml_node;
}

namespace ondrel::app {

// What the window shows, taken on the main thread once per report cycle.
struct ReportSnapshot {
    bool WebOn = false;  // WebOnOffBtn on
    bool SaveOn = false; // SaveOnOffBtn on
    std::string freqtxt;     // the frequency entry, 8 digits (kHz)
    std::string bbgaintxt;   // the baseband gain text
    std::string agc1txt;     // the AGC1 integrator without its last two digits
    std::string rfleveltxt;  // the RF level gauge, rounded
    std::string mertxt;      // the C/N text as displayed
    std::string vbertxt;     // the error gauge, rounded
    std::string viterrtxt;   // DVB-S: the first error count; DVB-S2: "LDPC_" + the third
    std::string rserrtxt;    // DVB-S: the second error count; DVB-S2: "BCH_" + the first
    std::string fecValTxt;   // the FEC caption
    std::string freqlocktxt; // "1" while the carrier lock lamp is on
    std::string srlocktxt;   // "1" while the timing lock lamp is on
    std::string TS_OkTxt;    // "1" while the stream is locked without errors
    std::string ReportBoardText; // the board edition's name in the report
};

// The shared words of the receiver state that a report reads directly, each loaded whole.
struct ReportWords {
    uint8_t ActiveFreqPreset = 0;
    uint8_t NimKind = 0;
    uint32_t SymbolRateKs = 0;
    int32_t CnTenths = 0;
    std::array<int32_t, 16> I{};
    std::array<int32_t, 16> Q{};
};
ReportWords ReadReportWords(const receiver::ReceiverState& state);

// The station's settings that a report carries, and the frequency presets' values and labels.
struct ReportSettings {
    std::string Version; // the first entry of the settings table
    std::string Station_ID, OM_ID, ForumPassword, Locator, Ville;
    std::string DirectionAntenne, GainAntennedB, GainPreamplidB;
    std::array<std::string, 8> FreqValue; // Freq<n>Value
    std::array<std::string, 8> FreqText;  // Freq<n>Text
};
ReportSettings ReadReportSettings(const receiver::ConfigSettingsTable& table);

// The board edition's name in the report (first matching row: module kind below 5, Pro2, Pro, Express,
// Pikdax, "+" or plain, otherwise).
std::string ReportBoardText(uint8_t nimKind, const receiver::Edition& edition);
// The AGC1 integrator's caption without its last two characters (empty when it has two or fewer).
std::string Agc1Text(std::string_view caption);
// The `Freq` element: the active preset's label when its value equals the frequency entry, otherwise the
// entry followed by " kHz".
std::string ReportFreqText(const std::string& freqtxt, uint8_t activePreset, const ReportSettings& settings);
// An error count as reported: "-" for the eight dashes of an unknown count.
std::string ReportErrorText(const std::string& text);
// The data log's FEC field: three characters of the FEC caption from its seventh on (fewer, or none,
// when the caption is shorter).
std::string DataLogFecField(std::string_view fecValTxt);
// A constellation value as reported: three quarters, truncated toward zero.
constexpr int32_t ReportIq(int32_t value) { return static_cast<int32_t>(static_cast<int64_t>(value) * 3 / 4); }

// A text as the XML writer may carry it: characters XML 1.0 forbids are dropped and bytes that are not
// UTF-8 become U+FFFD, so that every document is well formed whatever a setting or a caption holds.
std::string XmlSafeText(std::string_view text);

// Empties `document`, writes the XML declaration (version 1.0, UTF-8, standalone) and returns its new
// `ZorvelReport` root, which the report service reads for every kind of report.
pugi::xml_node StartZorvelReport(pugi::xml_document& document);
// Appends <name>text</name> to `parent`, the text made safe for XML first.
void AppendTextElement(pugi::xml_node parent, const char* name, std::string_view text);

// Fills `document` with the report: the XML declaration, then `ZorvelReport` and its 21 children.
void BuildReportDocument(pugi::xml_document& document, const ReportSnapshot& snapshot, const ReportWords& words,
                         const ReportSettings& settings);
// The document as sent: UTF-8, no whitespace between elements.
std::string SerialiseReport(const pugi::xml_document& document);

// The data-log line of a report taken at `when` (local time) plus `milliseconds`, without its line end:
// OM_ID, hh:nn:ss:zzz, RF level, C/N in tenths, error gauge, the two error texts, the two locks, the FEC
// field and the stream state, joined by ",".
std::string DataLogLine(const ReportSnapshot& snapshot, const ReportWords& words, const ReportSettings& settings,
                        const std::tm& when, int milliseconds);

} // namespace ondrel::app
