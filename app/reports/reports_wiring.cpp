// The reports' wiring: the reception reports and the picture reports, and what they read of the window.
#include "app/reports/reports_wiring.h"

#include "app/areas.h"
#include "app/panels.h"
#include "app/window_link.h"

#include "app/programme_selection.h"
#include "app/reports/picture_reports.h"
#include "app/reports/reception_reports.h"
#include "frontend/expert_registers.h"
#include "frontend/measurement_controls.h"
#include "frontend/refresh_controls.h"
#include "frontend/search_controls.h"
#include "frontend/tuner_controls.h"
#include "frontend/tuning_controls.h"

#include <QTimer>

namespace ondrel::app {

// Needs the tuner, tuning, measurement, search, refresh, selection and expert areas to exist
// already, since each is dereferenced here without a check. The reception reports must be made
// first, because the expert panels' binding and the picture reports' sources both read a.reports.
// Both a and w are captured by reference in callbacks handed to the report objects, so they must
// stay alive as long as those can call them.
void WireReports(Areas& a, const Panels& p, WindowLink& w)
{
    // The reception reports read what the front-end areas show.
    ReportSources sources;
    sources.mskFrequency = a.tuningControls->mskFrequency;
    sources.BaseBandGainTxt = a.tunerControls->BaseBandGainTxt;
    // The report takes this caption without its last two characters, so "12345" is reported as
    // "123" and a caption of two or fewer as empty text.
    sources.StAGC1Unit = a.measurementControls->StAGC1Unit;
    sources.MeterLevel1 = a.measurementControls->MeterLevel1;
    sources.StNoise = a.measurementControls->StNoise;
    sources.DVBmodeRg = a.searchControls->DVBmodeRg;
    sources.DemodStateTxt = a.searchControls->DemodStateTxt;
    sources.GgVber = a.searchControls->GgVber;
    // Three error counts are wired because the report's two error fields depend on the mode: DVB-S
    // takes the first and second, DVB-S2 the third as "LDPC_" and the first as "BCH_".
    sources.NbErr1Txt = a.measurementControls->NbErr1Txt;
    sources.NbErr2Txt = a.measurementControls->NbErr2Txt;
    sources.NbErr3Txt = a.searchControls->NbErr3Txt;
    sources.FecTxt = a.searchControls->FecTxt;
    sources.LedCar_lock = a.refreshControls->LedCar_lock;
    sources.LedTimingLock = a.refreshControls->LedTimingLock;
    sources.zLedTSdataStatus = a.refreshControls->zLedTSdataStatus;
    a.reports = std::make_unique<ReceptionReports>(a.state, p.PanelReglages, sources,
                                                  [&w](const std::string& line) { w.Memo1Add(line); });
    // Its report fields become settings through the expert panels' handlers.
    a.expert->BindReportFields(a.reports->DirAntenne, a.reports->GainAntenne, a.reports->GainPreampli);

    // The picture reports read the programme and video controls and share the reports' switch and counters.
    PictureSources pictureSources;
    pictureSources.ProgramRcvTxt = a.selection->ProgramRcvTxt;
    pictureSources.InfoProgramTxt = a.searchControls->InfoProgramTxt;
    pictureSources.largeurTxt = a.refreshControls->largeurTxt;
    pictureSources.hauteurTxt = a.refreshControls->hauteurTxt;
    pictureSources.RgFormat = a.selection->RgFormat;
    pictureSources.mskVideoPid = a.selection->mskVideoPid;
    pictureSources.ChoixCodecVideo = a.selection->ChoixCodecVideo;
    pictureSources.LedBytesReceived = a.refreshControls->LedBytesReceived;
    // A callable, not a value, so the graph's state is asked for at each call and not frozen at
    // wiring time.
    pictureSources.graphBuilt = [&a] { return a.selection->GraphBuilt(); };
    pictureSources.WebOnOffBtn = a.reports->WebOnOffBtn;
    pictureSources.NbWebErrTxt = a.reports->NbWebErrTxt;
    pictureSources.TxtErrorNumber = a.reports->TxtErrorNumber;
    pictureSources.ClickPhoto = a.refreshControls->ClickPhoto;
    // pictureSources is moved from here and must not be read afterwards.
    a.pictures = std::make_unique<PictureReports>(a.state, p.ExtraPanel, p.PanelCommandesTuner->parentWidget(),
                                                 std::move(pictureSources),
                                                 [&w](const std::string& line) { w.Memo1Add(line); });
}

} // namespace ondrel::app
