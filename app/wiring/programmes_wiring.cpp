// The programmes' wiring: the stream analysis and controls, the programme choice and the automatic
// programme list.
#include "app/wiring/area_wiring.h"

#include "app/areas.h"
#include "app/panels.h"
#include "app/window_link.h"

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

void WireStreamControls(Areas& a, const Panels& p, WindowLink& w)
{
    // The analysis' notes go to the programme list's memo.
    a.analysis = std::make_unique<stream::TsAnalysis>([&a](const std::string& line) {
        if (a.programmeList)
            a.programmeList->Memo2Add(line);
    });
    StreamWindowHooks streamHooks;
    streamHooks.memo = [&w](const std::string& line) { w.Memo1Add(line); };
    streamHooks.message = [&w](const std::string& text) { w.ShowMessage(text); };
    streamHooks.analysisTimer = [&a](bool on) {
        if (a.programmeList)
            a.programmeList->SetAnalysisTimer(on);
    };
    streamHooks.streamDeviceLost = [&a] {
        if (a.lockTracking)
            a.lockTracking->ShowStreamDeviceLost();
    };
    a.streamControls = std::make_unique<StreamControls>(a.devices, a.state, *a.analysis, p.PanelDecodage, std::move(streamHooks));
}

void WireProgrammes(Areas& a, const Panels& p, WindowLink& w)
{
    // The playback graph's messages are the window's messages.
    stream::SetGraphMessageSink([&w](const std::string& text) { w.ShowMessage(text); });
    ProgrammeSelectionView selectionView;
    selectionView.memo = [&w](const std::string& line) { w.Memo1Add(line); };
    a.selection = std::make_unique<ProgrammeSelection>(a.state, *a.analysis, p.PanelDecodage, p.pnlVideo, std::move(selectionView));
    ProgrammeListView listView;
    listView.viterbiLockTag = [&a] { return a.refreshControls->LedViterbiOuLDPC->Tag(); };
    // The [Language] setting chooses the language of the list's count line and of the "no video" caption
    // (the captions stay English).
    listView.frenchTexts = [&a] { return a.configRead.Step2MainFile.FrenchTexts; };
    a.programmeList = std::make_unique<ProgrammeListArea>(a.state, *a.analysis, *a.selection, p.PanelDecodage, p.PanelDecodage,
                                                         std::move(listView));
}

} // namespace ondrel::app
