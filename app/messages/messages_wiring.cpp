// The messages' wiring: the configuration messages and the memories, which write the tuning, search, tuner
// and programme controls.
#include "app/main_window.h"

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

void MainWindow::WireMessages(const PresetTuningView& stationTuning)
{
    // The configuration messages on the settings panel and the memories on the tuner panel, which write the
    // tuning, search, tuner and programme controls through their handlers.
    const StationWindowControls stationControls{state_, *tuningControls_, *searchControls_, *refreshControls_,
                                                *selection_, *programmeList_, *tunerControls_->FplugChoiceRg};
    const StationView stationView =
        MakeStationView(stationControls, stationTuning, [this](const std::string& line) { Memo1Add(line); });
    StationMessagesView messagesView;
    messagesView.memo = [this](const std::string& line) { Memo1Add(line); };
    messagesView.selectBlindMode = [this] { searchControls_->Select2ModRg->SetItemIndex(0); };
    messages_ = std::make_unique<StationMessages>(state_, PanelReglages, stationView, std::move(messagesView));
    tuningView_.clearMemoStation = [this] {
        if (messages_)
            messages_->ClearMemoStation();
    };
    memories_ = std::make_unique<Memories>(
        PanelCommandesTuner, [stationControls] { return TakeSoloSnapshot(stationControls); },
        MakeSoloRecallView(stationControls, messages_->Station()));
}

} // namespace ondrel::app
