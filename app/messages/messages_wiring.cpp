// The messages' wiring: the configuration messages and the memories, which write the tuning, search, tuner
// and programme controls.
#include "app/messages/messages_wiring.h"

#include "app/areas.h"
#include "app/panels.h"
#include "app/window_link.h"

#include "app/messages/memories.h"
#include "app/messages/station_messages.h"
#include "app/messages/window_station.h"
#include "app/presets.h"
#include "app/programme_list_area.h"
#include "app/programme_selection.h"
#include "frontend/refresh_controls.h"
#include "frontend/search_controls.h"
#include "frontend/tuner_controls.h"
#include "frontend/tuning_controls.h"

namespace ondrel::app {

void WireMessages(Areas& a, const Panels& p, WindowLink& w, const PresetTuningView& stationTuning)
{
    // The configuration messages on the settings panel and the memories on the tuner panel, which write the
    // tuning, search, tuner and programme controls through their handlers.
    const StationWindowControls stationControls{a.state, *a.tuningControls, *a.searchControls, *a.refreshControls,
                                                *a.selection, *a.programmeList, *a.tunerControls->FplugChoiceRg};
    const StationView stationView =
        MakeStationView(stationControls, stationTuning, [&w](const std::string& line) { w.Memo1Add(line); });
    StationMessagesView messagesView;
    messagesView.memo = [&w](const std::string& line) { w.Memo1Add(line); };
    messagesView.selectBlindMode = [&a] { a.searchControls->Select2ModRg->SetItemIndex(0); };
    a.messages = std::make_unique<StationMessages>(a.state, p.PanelReglages, stationView, std::move(messagesView));
    a.tuningView.clearMemoStation = [&a] {
        if (a.messages)
            a.messages->ClearMemoStation();
    };
    a.memories = std::make_unique<Memories>(
        p.PanelCommandesTuner, [stationControls] { return TakeSoloSnapshot(stationControls); },
        MakeSoloRecallView(stationControls, a.messages->Station()));
}

} // namespace ondrel::app
