// The programmes' wiring: the stream analysis and controls, the programme choice and the automatic
// programme list.
#include "app/main_window.h"

#include "app/programme_list_area.h"
#include "app/programme_selection.h"
#include "app/stream_controls.h"
#include "frontend/lock_tracking.h"
#include "frontend/refresh_controls.h"
#include "hardware/bridge_devices.h"
#include "stream/analysis/ts_analysis.h"
#include "stream/playback/playback_graph.h"
#include "widgets/video_panel_widget.h"

namespace ondrel::app {

void MainWindow::WireStreamControls()
{
    // The analysis' notes go to the programme list's memo.
    analysis_ = std::make_unique<stream::TsAnalysis>([this](const std::string& line) {
        if (programmeList_)
            programmeList_->Memo2Add(line);
    });
    StreamWindowHooks streamHooks;
    streamHooks.memo = [this](const std::string& line) { Memo1Add(line); };
    streamHooks.message = [this](const std::string& text) { ShowMessage(text); };
    streamHooks.analysisTimer = [this](bool on) {
        if (programmeList_)
            programmeList_->SetAnalysisTimer(on);
    };
    streamHooks.streamDeviceLost = [this] {
        if (lockTracking_)
            lockTracking_->ShowStreamDeviceLost();
    };
    streamControls_ = std::make_unique<StreamControls>(devices_, state_, *analysis_, PanelDecodage, std::move(streamHooks));
}

void MainWindow::WireProgrammes()
{
    // The playback graph's messages are the window's messages.
    stream::SetGraphMessageSink([this](const std::string& text) { ShowMessage(text); });
    ProgrammeSelectionView selectionView;
    selectionView.memo = [this](const std::string& line) { Memo1Add(line); };
    selection_ = std::make_unique<ProgrammeSelection>(state_, *analysis_, PanelDecodage, pnlVideo, std::move(selectionView));
    ProgrammeListView listView;
    listView.viterbiLockTag = [this] { return refreshControls_->LedViterbiOuLDPC->Tag(); };
    // The [Language] setting chooses the language of the list's count line and of the "no video" caption
    // (the captions stay English).
    listView.frenchTexts = [this] { return configRead_.Step2MainFile.FrenchTexts; };
    programmeList_ = std::make_unique<ProgrammeListArea>(state_, *analysis_, *selection_, PanelDecodage, PanelDecodage,
                                                         std::move(listView));
}

} // namespace ondrel::app
