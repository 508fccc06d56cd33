// The displays' wiring: the constellation, the carrier-offset trace and the refresh tick with its lock
// tracking, which drive what the window shows of the front end.
#include "app/wiring/area_wiring.h"

#include "app/areas.h"
#include "app/panels.h"
#include "app/window_link.h"
#include "app/wiring/area_tick_displays.h"

#include "app/programme_list_area.h"
#include "app/programme_selection.h"
#include "app/reader_control.h"
#include "app/stream_controls.h"
#include "frontend/carrier_search.h"
#include "frontend/constellation.h"
#include "frontend/lock_tracking.h"
#include "frontend/offset_trace.h"
#include "frontend/refresh_controls.h"
#include "frontend/refresh_tick.h"
#include "frontend/search_controls.h"
#include "frontend/tuner_handling.h"
#include "frontend/tuning_controls.h"
#include "frontend/tuning_inputs.h"
#include "hardware/bridge_devices.h"
#include "hardware/demod.h"
#include "hardware/i2c_master.h"
#include "stream/playback/playback_graph.h"
#include "widgets/bitmap.h"
#include "widgets/scope.h"
#include "widgets/video_panel_widget.h"
#include <QCheckBox>
#include <QMainWindow>

namespace ondrel::app {

void WireDisplays(Areas& a, const Panels& p, WindowLink& w)
{
    // The constellation beside the scopes, and the carrier-offset trace on the settings panel.
    a.constellation = std::make_unique<frontend::Constellation>(*a.demod, a.state, p.PanelInstruments);
    a.offsetTrace = std::make_unique<frontend::OffsetTrace>(a.state, p.PanelReglages, *p.TraceDerot,
                                                           *a.refreshControls->ExpertOnOff,
                                                           *a.tuningControls->FreqScanWidthRg);

    // The refresh tick: it reads the front end, pauses and resumes the stream reader, drives the programme
    // areas' lamps and codec radio and runs the measurements, the decoder's displays, the expert panels,
    // the constellation and the trace.
    frontend::RefreshView& refresh = a.refreshView;
    refresh.memo = [&w](const std::string& line) { w.Memo1Add(line); };
    // The demodulator's searching state in the [Language] setting's language ("recherche" in French).
    refresh.frenchTexts = [&a] { return a.configRead.Step2MainFile.FrenchTexts; };
    a.readerControl = std::make_unique<ReaderControl>(a.streamControls->Outputs());
    refresh.reader = a.readerControl.get();
    refresh.frontEndLost = [&a] { return a.devices.Loss.Lost('A'); };
    // A device of the bridge gone: its line, from whichever thread noticed, on the main thread, and the
    // lamps go dark (the tick no longer reads what would put them out).
    a.devices.Loss.SetNotice([&w](const std::string& line) {
        QMetaObject::invokeMethod(&w.window(), [&w, line] { w.ShowDeviceLoss(line); }, Qt::QueuedConnection);
    });
    refresh.streamBytesArrived = [&a](uint64_t& bytes) {
        bool counted = false;
        return a.devices.StreamBytesArrivedB(bytes, counted) == d2xx::status::ok && counted;
    };
    refresh.LedGetTSthreadON = a.programmeList->LedGetTSthreadON;
    refresh.ChoixCodecVideo = a.selection->ChoixCodecVideo;
    refresh.RgFormat = a.selection->RgFormat;
    refresh.zScope1 = p.zScope1;
    refresh.graphBuilt = [&a] { return a.selection->GraphBuilt(); };
    refresh.awaitGraphSettled = [](int64_t bound) { return stream::AwaitGraphSettled(bound); };
    refresh.pictureShown = [&p] { return p.pnlVideo->HasPicture(); };
    refresh.ResizeVideo = [](int& width, int& height) { stream::ResizeVideo(width, height, true); };
    refresh.windowPosition = [&w](int& top, int& left) {
        top = w.window().y();
        left = w.window().x();
    };
    refresh.extraPanelVisible = [&p] { return p.ExtraPanel->isVisible(); };
    refresh.settingsPanelShowing = [&p] { return p.PanelReglages->isVisible(); };
    // The displays the tick runs in its order, each in the area that owns it.
    a.tickDisplays = std::make_unique<AreaTickDisplays>(*a.measurements, *a.decoder, *a.liveDisplays, *a.expert,
                                                        *a.constellation, *a.offsetTrace,
                                                        a.streamControls->Outputs());
    a.lockTracking = std::make_unique<frontend::LockTracking>(*a.demod, a.state, *a.tuningControls, *a.searchControls,
                                                             *a.refreshControls, *a.carrierSearch, *a.tuningInputs,
                                                             a.tuningView, a.refreshView, *a.tickDisplays);
    a.refreshTick = std::make_unique<frontend::RefreshTick>(*a.demod, a.i2cMaster->gpio, a.state, *a.tuningControls,
                                                           *a.searchControls, *a.refreshControls, *a.tuner,
                                                           *a.lockTracking, a.tuningView, a.refreshView,
                                                           *a.tickDisplays);
}

} // namespace ondrel::app
