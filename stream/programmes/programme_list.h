#pragma once
// The automatic programme list: when the table analysis has found enough, and what it then shows — the
// lines of the programme list and the programme buttons it fills.
#include "stream/analysis/dvb_tables.h"
#include "stream/programmes/codec_choice.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ondrel::stream {

// Analysis ticks that may end without a finished list; the tick after them gives up.
inline constexpr int32_t MaxUnfinishedTicks = 21;

// What the finished rule looks at.
struct ListProgress {
    uint16_t ProgramCount = 0;     // programmes with an accepted PMT
    bool AnalysisDone = false;
    bool SdtComplete = false;
    uint8_t PatProgramCount = 0;   // programmes of the accepted PAT
    uint16_t PmtAcceptedCount = 0; // PMTs accepted
    uint16_t AnalysisBlockCount = 0;
    uint16_t AnalysisBlockLimit = 0;
    int32_t AnalysisTries = 0;
};
ListProgress ProgressOf(const DvbTables& tables, bool analysisDone, uint16_t blockCount, uint16_t blockLimit,
                        int32_t tries);

// The list is finished once a programme is known and every programme of the PAT has its PMT, with the
// SDT read or the capture full; or when the tries have run out (with what was found by then). The SDT
// alone does not finish it: programmes whose PMT has not come yet would be lost.
bool ProgrammeListFinished(const ListProgress& progress);

// Button number (1..6) of the j-th listed programme (from 0) when `skipped` programmes before it got no
// button; none for a programme without video or past the sixth button.
std::optional<int> ProgrammeButtonNumber(int j, int skipped, bool hasVideo);

// A programme button filled by the list.
struct ListedButton {
    int number = 0;      // 1..6
    std::string caption; // the first 10 characters of the name
    // The programme table's row: name, video PID, audio PID (the PMT PID without audio), video codec,
    // audio codec, provider.
    std::array<std::string, 6> row;
    ButtonShade shade = ButtonShade::Green;
};

struct ProgrammeListing {
    std::vector<std::string> lines; // for the programme list memo
    std::vector<ListedButton> buttons;
    // The codec radio items of the programme on button 1 (0 when no button was filled).
    int videoItem = 0;
    int audioItem = 0;
    // PMT PID of the last programme listed (none listed: unset).
    std::optional<uint16_t> lastPmtPid;
};

// Lists every programme of `tables.ProgramNumbers` in order. Names, providers and types pass through
// KeepPrintableChars; without a complete SDT the name is empty and provider and type read "?"; an
// empty name becomes "Station" + its place in the list. `french` chooses the language of the count line.
ProgrammeListing ListProgrammes(const DvbTables& tables, bool french);

} // namespace ondrel::stream
