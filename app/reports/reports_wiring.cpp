// The reports' wiring: the reception reports and the picture reports, and what they read of the window.
#include "app/main_window.h"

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

void MainWindow::WireReports()
{
    // The reception reports read what the front-end areas show.
    ReportSources sources;
    sources.mskFrequency = tuningControls_->mskFrequency;
    sources.BaseBandGainTxt = tunerControls_->BaseBandGainTxt;
    sources.StAGC1Unit = measurementControls_->StAGC1Unit;
    sources.MeterLevel1 = measurementControls_->MeterLevel1;
    sources.StNoise = measurementControls_->StNoise;
    sources.DVBmodeRg = searchControls_->DVBmodeRg;
    sources.DemodStateTxt = searchControls_->DemodStateTxt;
    sources.GgVber = searchControls_->GgVber;
    sources.NbErr1Txt = measurementControls_->NbErr1Txt;
    sources.NbErr2Txt = measurementControls_->NbErr2Txt;
    sources.NbErr3Txt = searchControls_->NbErr3Txt;
    sources.FecTxt = searchControls_->FecTxt;
    sources.LedCar_lock = refreshControls_->LedCar_lock;
    sources.LedTimingLock = refreshControls_->LedTimingLock;
    sources.zLedTSdataStatus = refreshControls_->zLedTSdataStatus;
    reports_ = std::make_unique<ReceptionReports>(state_, PanelReglages, sources,
                                                  [this](const std::string& line) { Memo1Add(line); });
    // Its report fields become settings through the expert panels' handlers.
    expert_->BindReportFields(reports_->DirAntenne, reports_->GainAntenne, reports_->GainPreampli);

    // The picture reports read the programme and video controls and share the reports' switch and counters.
    PictureSources pictureSources;
    pictureSources.ProgramRcvTxt = selection_->ProgramRcvTxt;
    pictureSources.InfoProgramTxt = searchControls_->InfoProgramTxt;
    pictureSources.largeurTxt = refreshControls_->largeurTxt;
    pictureSources.hauteurTxt = refreshControls_->hauteurTxt;
    pictureSources.RgFormat = selection_->RgFormat;
    pictureSources.mskVideoPid = selection_->mskVideoPid;
    pictureSources.ChoixCodecVideo = selection_->ChoixCodecVideo;
    pictureSources.LedBytesReceived = refreshControls_->LedBytesReceived;
    pictureSources.graphBuilt = [this] { return selection_->GraphBuilt(); };
    pictureSources.WebOnOffBtn = reports_->WebOnOffBtn;
    pictureSources.NbWebErrTxt = reports_->NbWebErrTxt;
    pictureSources.TxtErrorNumber = reports_->TxtErrorNumber;
    pictureSources.ClickPhoto = refreshControls_->ClickPhoto;
    pictures_ = std::make_unique<PictureReports>(state_, ExtraPanel, PanelCommandesTuner->parentWidget(),
                                                 std::move(pictureSources),
                                                 [this](const std::string& line) { Memo1Add(line); });
    TimerPhoto = pictures_->TimerPhoto;
}

} // namespace ondrel::app
