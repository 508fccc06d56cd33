// The displays' wiring: the constellation, the carrier-offset trace and the refresh tick with its lock
// tracking, which drive what the window shows of the front end.
#include "app/main_window.h"

#include "app/programme_list_area.h"
#include "app/programme_selection.h"
#include "app/reader_control.h"
#include "app/stream_controls.h"
#include "frontend/carrier_search.h"
#include "frontend/constellation.h"
#include "frontend/decoder_setup.h"
#include "frontend/expert_registers.h"
#include "frontend/live_displays.h"
#include "frontend/lock_tracking.h"
#include "frontend/measurements.h"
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

namespace ondrel::app {

void MainWindow::WireDisplays()
{
    // The constellation beside the scopes, and the carrier-offset trace on the settings panel.
    constellation_ = std::make_unique<frontend::Constellation>(*demod_, state_, PanelInstruments);
    offsetTrace_ = std::make_unique<frontend::OffsetTrace>(state_, PanelReglages, *TraceDerot,
                                                           *refreshControls_->ExpertOnOff,
                                                           *tuningControls_->FreqScanWidthRg);

    // The refresh tick: it reads the front end, pauses and resumes the stream reader, drives the programme
    // areas' lamps and codec radio and runs the measurements, the decoder's displays, the constellation and
    // the trace. The hooks into the expert areas stay empty until those areas exist.
    frontend::RefreshView& refresh = refreshView_;
    refresh.memo = [this](const std::string& line) { Memo1Add(line); };
    // The demodulator's searching state in the [Language] setting's language ("recherche" in French).
    refresh.frenchTexts = [this] { return configRead_.Step2MainFile.FrenchTexts; };
    readerControl_ = std::make_unique<ReaderControl>(streamControls_->Outputs());
    refresh.reader = readerControl_.get();
    refresh.frontEndLost = [this] { return devices_.Loss.Lost('A'); };
    // A device of the bridge gone: its line, from whichever thread noticed, on the main thread, and the
    // lamps go dark (the tick no longer reads what would put them out).
    devices_.Loss.SetNotice([this](const std::string& line) {
        QMetaObject::invokeMethod(this, [this, line] { ShowDeviceLoss(line); }, Qt::QueuedConnection);
    });
    refresh.LedGetTSthreadON = programmeList_->LedGetTSthreadON;
    refresh.ChoixCodecVideo = selection_->ChoixCodecVideo;
    refresh.RgFormat = selection_->RgFormat;
    refresh.zScope1 = zScope1;
    refresh.graphBuilt = [this] { return selection_->GraphBuilt(); };
    refresh.awaitGraphSettled = [](int64_t bound) { return stream::AwaitGraphSettled(bound); };
    refresh.pictureShown = [this] { return pnlVideo->HasPicture(); };
    refresh.ResizeVideo = [](int& width, int& height) { stream::ResizeVideo(width, height, true); };
    refresh.windowPosition = [this](int& top, int& left) {
        top = y();
        left = x();
    };
    refresh.extraPanelVisible = [this] { return ExtraPanel->isVisible(); };
    refresh.settingsPanelShowing = [this] { return PanelReglages->isVisible(); };
    refresh.AfficheRFlevelSTV0903 = [this] { measurements_->AfficheRFlevelSTV0903(); };
    refresh.AfficheMER = [this] { measurements_->AfficheMER(); };
    refresh.AfficheNoise = [this] { measurements_->AfficheNoise(); };
    refresh.AfficheVber = [this] { measurements_->AfficheVber(); };
    refresh.AfficheErreurs = [this] { measurements_->AfficheErreurs(); };
    refresh.CnToneTick = [this] { measurements_->SoundTick(); };
    refresh.ShowUdpForwarding = [this] { streamControls_->Outputs().ShowUdpForwarding(); };
    refresh.AfficheFec = [this] { decoder_->AfficheFec(); };
    refresh.AfficheAndOptimiseModCod = [this] { decoder_->AfficheAndOptimiseModCod(); };
    refresh.suspendConstellation = [this] { constellation_->Suspend(); };
    refresh.resumeConstellation = [this] { constellation_->Resume(); };
    refresh.traceInitialised = [this] { return offsetTrace_->TraceInitialised(); };
    refresh.InitTraceDerot = [this] { offsetTrace_->InitTraceDerot(); };
    refresh.dessineTraceDerot = [this] { offsetTrace_->dessineTraceDerot(); };
    refresh.AfficheTimingLock = [this] { liveDisplays_->AfficheTimingLock(); };
    refresh.AfficheEqualizer = [this] { liveDisplays_->AfficheEqualizer(); };
    refresh.getIQswapState = [this] { expert_->getIQswapState(); };
    lockTracking_ = std::make_unique<frontend::LockTracking>(*demod_, state_, *tuningControls_, *searchControls_,
                                                             *refreshControls_, *carrierSearch_, *tuningInputs_,
                                                             tuningView_, refreshView_);
    refreshTick_ = std::make_unique<frontend::RefreshTick>(*demod_, i2cMaster_->gpio, state_, *tuningControls_,
                                                           *searchControls_, *refreshControls_, *tuner_,
                                                           *lockTracking_, tuningView_, refreshView_);
}

} // namespace ondrel::app
