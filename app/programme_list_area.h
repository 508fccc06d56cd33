#pragma once
// The automatic PID mode: with AutoPIDbtn on, the stream reader captures blocks, the analysis timer
// TmrAnalyseDVB (250 ms) runs the table analysis over them until the programme list is finished or the
// tries run out, then lists every programme in Memo2, fills up to six programme buttons, selects
// programme 1 and switches the mode off again.
//
// Main thread only; the capture runs on the stream reader, which switches the timer on when it stores
// the first block.
#include "image_switch.h"
#include "programme_selection.h"

#include "receiver/receiver_state.h"
#include "stream/analysis/ts_analysis.h"
#include "stream/programmes/programme_list.h"
#include "widgets/memo.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <string>
#include <vector>

class QLabel;
class QWidget;

namespace ondrel::app {

struct ProgrammeListView {
    std::function<int()> viterbiLockTag; // LedViterbiOuLDPC's Tag (1: the decoder is locked)
    std::function<bool()> frenchTexts;   // the window's language is French
};

class ProgrammeListArea final : public QObject {
    Q_OBJECT
public:
    static constexpr int AnalysisIntervalMs = 250;
    static constexpr int Memo2MaxLines = 2000;

    // The controls are made on `panel`; Memo2 goes on `memoPanel`.
    ProgrammeListArea(receiver::ReceiverState& state, stream::TsAnalysis& analysis, ProgrammeSelection& selection,
                      QWidget* panel, QWidget* memoPanel, ProgrammeListView view);
    ProgrammeListArea(const ProgrammeListArea&) = delete;
    ProgrammeListArea& operator=(const ProgrammeListArea&) = delete;

    // Handlers.
    void BasculeAutoPID();       // AutoPIDbtn
    void ButtonGetPidSwitched(); // applies AutoPIDbtn's Tag; also start-up and the tuning handlers
    void AnalyseDVBTimer();      // TmrAnalyseDVB

    // Start-up: the [PIDs] AutoPID setting ("no": off, anything else: on), then ButtonGetPidSwitched.
    void StartupAutoPid(const std::string& autoPidSetting);
    // The stream reader's request: TmrAnalyseDVB on or off (a running timer is not restarted).
    void SetAnalysisTimer(bool on);

    // One line to Memo2 (the table analysis writes here too).
    void Memo2Add(const std::string& line);
    std::vector<std::string> Memo2Lines() const;

    // Analysis ticks that ended without a finished list; 0 when the mode is switched on and at the
    // configuration read.
    int32_t AnalysisTries = 0;

    ImageSwitch* AutoPIDbtn = nullptr;     // on a cyan ground
    ImageLed* LedGetTSthreadON = nullptr;  // cyan lamp: the stream reader runs (driven by the refresh tick)
    QLabel* txtPacketCount = nullptr;
    widgets::TzcMemo* Memo2 = nullptr;     // the programme list
    QTimer* TmrAnalyseDVB = nullptr;

    // The hooks it was handed, for the completeness check after wiring.
    const ProgrammeListView& View() const { return view_; }

private:
    bool French() const { return view_.frenchTexts && view_.frenchTexts(); }
    // The finished list: lines, buttons and rows, then programme 1 unless it already plays.
    void ShowProgrammeList(const stream::ProgrammeListing& listing);
    // AutoPIDbtn off, ButtonGetPidSwitched, the timer off.
    void EndAutoMode();

    receiver::ReceiverState& state_;
    stream::TsAnalysis& analysis_;
    ProgrammeSelection& selection_;
    ProgrammeListView view_;
};

} // namespace ondrel::app
