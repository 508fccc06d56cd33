#pragma once
// The window's areas: each front-end, programme, report, message and layout area with its controls, the
// hooks they reach one another through, and the state and configuration they share. Plain C++ that owns
// them; the window builds its panels, and each area's wiring function (app/wiring/, or the area's folder)
// makes the area from what it is handed. Areas are made in the order of the window's constructor and go in
// the reverse order, some of them first (see the destructor).
#include "config/config_read.h"
#include "frontend/display_guard.h"
#include "frontend/measurement_view.h"
#include "frontend/refresh_view.h"
#include "frontend/tuning_view.h"
#include "receiver/receiver_state.h"

#include <functional>
#include <memory>
#include <string>

namespace ondrel::hw {
class BridgeDevices;
class Demod;
struct I2cMaster;
} // namespace ondrel::hw

namespace ondrel::stream {
class TsAnalysis;
}

namespace ondrel::frontend {
class AgcReferences;
class CarrierLoop;
class CarrierLoopControls;
class CarrierSearch;
class Constellation;
class DecoderControls;
class DecoderSetup;
class DmdcfgmdPanel;
class ExpertControls;
class ExpertRegisters;
class FrontEndInit;
class FrontPanelDisplays;
class LiveDisplays;
class LockTracking;
class MeasurementControls;
class Measurements;
class OffsetTrace;
class RefreshControls;
class RefreshTick;
class SearchControls;
class TickDisplays;
class TunerControls;
class TunerHandling;
class TuningControls;
class TuningInputs;
} // namespace ondrel::frontend

namespace ondrel::app::layout {
class WindowLayout;
}

namespace ondrel::app {

class Memories;
class PictureReports;
class Presets;
class ProgrammeListArea;
class ProgrammeSelection;
class ReaderControl;
class ReceptionReports;
class StationMessages;
class StreamControls;

class Areas final {
public:
    // `message` shows a modal message (the command engine's failures).
    Areas(hw::BridgeDevices& devices, const std::function<void(const std::string&)>& message);
    ~Areas();
    Areas(const Areas&) = delete;
    Areas& operator=(const Areas&) = delete;

    hw::BridgeDevices& devices;
    receiver::ReceiverState state; // first: every area keeps a reference to it
    ConfigReadResult configRead;   // what the configuration file set
    // Device A's command engine: the I2C master and the GPIO lines.
    std::unique_ptr<hw::I2cMaster> i2cMaster;
    std::unique_ptr<hw::Demod> demod;
    std::unique_ptr<frontend::FrontEndInit> frontEnd;
    std::unique_ptr<frontend::TunerControls> tunerControls;
    std::unique_ptr<frontend::FrontPanelDisplays> displays;
    std::unique_ptr<frontend::TunerHandling> tuner;
    std::unique_ptr<frontend::TuningControls> tuningControls;
    std::unique_ptr<frontend::SearchControls> searchControls;
    std::unique_ptr<frontend::ExpertControls> expertControls;
    std::unique_ptr<frontend::CarrierLoopControls> loopControls;
    frontend::DisplayGuard displayGuard; // before the areas that keep a reference to it
    frontend::TuningView tuningView;     // before the areas that keep a reference to it
    std::unique_ptr<frontend::DmdcfgmdPanel> dmdcfgmd;
    std::unique_ptr<frontend::CarrierSearch> carrierSearch;
    std::unique_ptr<frontend::TuningInputs> tuningInputs;
    std::unique_ptr<frontend::MeasurementControls> measurementControls;
    std::unique_ptr<frontend::DecoderControls> decoderControls;
    frontend::MeasurementView measurementView; // before the areas that keep a reference to it
    std::unique_ptr<frontend::Measurements> measurements;
    std::unique_ptr<frontend::AgcReferences> agcReferences;
    std::unique_ptr<frontend::DecoderSetup> decoder;
    std::unique_ptr<frontend::ExpertRegisters> expert;
    std::unique_ptr<frontend::CarrierLoop> carrierLoop;
    std::unique_ptr<frontend::LiveDisplays> liveDisplays;
    std::unique_ptr<Presets> presets;
    std::unique_ptr<stream::TsAnalysis> analysis;
    std::unique_ptr<StreamControls> streamControls; // before the panels it puts controls on go
    std::unique_ptr<ProgrammeSelection> selection;  // before pnlVideo, which its graph draws into
    std::unique_ptr<ProgrammeListArea> programmeList;
    std::unique_ptr<frontend::RefreshControls> refreshControls;
    std::unique_ptr<frontend::Constellation> constellation;
    std::unique_ptr<frontend::OffsetTrace> offsetTrace;
    frontend::RefreshView refreshView; // before the areas that keep a reference to it
    std::unique_ptr<ReaderControl> readerControl;
    std::unique_ptr<frontend::TickDisplays> tickDisplays; // the displays the tick and the lock tracking run
    std::unique_ptr<frontend::LockTracking> lockTracking;
    std::unique_ptr<frontend::RefreshTick> refreshTick;
    std::unique_ptr<ReceptionReports> reports; // after the controls it reads: its thread stops first
    std::unique_ptr<PictureReports> pictures;  // after the reports, whose switch and counters it uses
    std::unique_ptr<layout::WindowLayout> layout;
    std::unique_ptr<StationMessages> messages;
    std::unique_ptr<Memories> memories;
};

// A device of the bridge gone: the lamps go dark while it is gone (the tick no longer reads what would put
// them out).
void DarkenLampsOnLoss(Areas& areas);

} // namespace ondrel::app
