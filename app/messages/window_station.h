#pragma once
// The receiver window's controls as the configuration messages and the memories reach them: the hooks of
// a StationView and a SoloRecallView over the real controls, and the snapshot a memory stores.
#include "app/messages/solo_setup.h"
#include "app/messages/station_view.h"

#include "receiver/receiver_state.h"

namespace ondrel::frontend {
class RefreshControls;
class SearchControls;
class TuningControls;
} // namespace ondrel::frontend

namespace ondrel::widgets {
class RadioGroup;
}

namespace ondrel::app {

class ProgrammeListArea;
class ProgrammeSelection;

// The areas of the window whose controls a message or a memory reads or writes.
struct StationWindowControls {
    receiver::ReceiverState& state;
    frontend::TuningControls& tuning;
    frontend::SearchControls& search;
    frontend::RefreshControls& refresh;
    ProgrammeSelection& selection;
    ProgrammeListArea& programmes;
    widgets::RadioGroup& fplug; // FplugChoiceRg
};

// `tuning`: the hooks the frequency presets use (entries, change handlers, Doppler, input, supply, tone).
StationView MakeStationView(const StationWindowControls& window, PresetTuningView tuning,
                            std::function<void(const std::string&)> memo);
SoloRecallView MakeSoloRecallView(const StationWindowControls& window, StationView station);
SoloSnapshot TakeSoloSnapshot(const StationWindowControls& window);

} // namespace ondrel::app
