#include "app/areas.h"

#include "app/layout/window_layout.h"
#include "app/messages/memories.h"
#include "app/messages/station_messages.h"
#include "app/presets.h"
#include "app/programme_list_area.h"
#include "app/programme_selection.h"
#include "app/reader_control.h"
#include "app/reports/picture_reports.h"
#include "app/reports/reception_reports.h"
#include "app/stream_controls.h"
#include "frontend/agc_references.h"
#include "frontend/carrier_loop.h"
#include "frontend/carrier_loop_controls.h"
#include "frontend/carrier_search.h"
#include "frontend/constellation.h"
#include "frontend/decoder_controls.h"
#include "frontend/decoder_setup.h"
#include "frontend/dmdcfgmd_panel.h"
#include "frontend/expert_controls.h"
#include "frontend/expert_registers.h"
#include "frontend/front_end_init.h"
#include "frontend/front_panel_displays.h"
#include "frontend/live_displays.h"
#include "frontend/lock_tracking.h"
#include "frontend/measurement_controls.h"
#include "frontend/measurements.h"
#include "frontend/offset_trace.h"
#include "frontend/refresh_controls.h"
#include "frontend/refresh_tick.h"
#include "frontend/tick_displays.h"
#include "frontend/search_controls.h"
#include "frontend/tuner_controls.h"
#include "frontend/tuner_handling.h"
#include "frontend/tuning_controls.h"
#include "frontend/tuning_inputs.h"
#include "hardware/bridge_devices.h"
#include "hardware/demod.h"
#include "hardware/i2c_master.h"
#include "stream/analysis/ts_analysis.h"
#include "stream/playback/playback_graph.h"

namespace ondrel::app {

Areas::Areas(hw::BridgeDevices& bridge, const std::function<void(const std::string&)>& message)
    : devices(bridge), i2cMaster(std::make_unique<hw::I2cMaster>(bridge, message))
{
}

Areas::~Areas()
{
    // Nothing is received or applied from now on.
    memories.reset();
    messages.reset();
    // The areas go while the state they use is there: the reports (a report thread left is ended while
    // the controls it reads are there), the stream (a reader left is ended and its last calls reach the
    // programme list), then the programme list and the choice, which frees the graph.
    pictures.reset();
    reports.reset();
    streamControls.reset();
    programmeList.reset();
    selection.reset();
    stream::SetGraphMessageSink(nullptr);
}

void DarkenLampsOnLoss(Areas& areas)
{
    if (areas.refreshControls)
        for (widgets::ImageLed* led : areas.refreshControls->lockLeds())
            frontend::SwitchLamp(*led, false);
    if (areas.programmeList && areas.programmeList->LedGetTSthreadON)
        frontend::SwitchLamp(*areas.programmeList->LedGetTSthreadON, false);
    if (areas.lockTracking)
        areas.lockTracking->ShowStreamDeviceLost();
}

} // namespace ondrel::app
