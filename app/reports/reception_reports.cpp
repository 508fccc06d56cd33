/*
 * Runs the report thread and the data log from two switches, and gathers from the window's
 * controls the values a report carries. A click flips a switch's tag, then XMLClick ends the
 * running thread, brings the log in line and starts a new thread if either switch is on. The
 * thread comes back to the main thread through callbacks that collect values, show counters and
 * announce failures; they pass through mailbox_, which is drained by the event loop or during the
 * wait for the thread's end. Once exiting_ is set, XMLClick does nothing, so no thread can start
 * during shut-down.
 */
#include "app/reports/reception_reports.h"

#include "frontend/dvb_mode.h"
#include "widgets/angular_gauge.h"
#include "widgets/image_led.h"
#include "widgets/led.h"
#include "widgets/mask_edit.h"
#include "widgets/radio_group.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QWidget>

#include <cmath>

namespace ondrel::app {

namespace {

const char* const NoThreadSize = "----------";

// A null label reads as empty text. The controls that CollectReportValues dereferences directly
// have no such fallback and must be set.
std::string Text(const QLabel* label) { return label ? label->text().toStdString() : std::string(); }

QLabel* Label(QWidget* parent, const char* name, int x, int y, int w)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setGeometry(x, y, w, 18);
    return label;
}

QLineEdit* Edit(QWidget* parent, const char* name, int x, int y, int w)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setGeometry(x, y, w, 20);
    return edit;
}

} // namespace

// dataLog_ is built from options_, not from the parameter already moved from. That works because
// options_ is declared before dataLog_ in the class.
ReceptionReports::ReceptionReports(receiver::ReceiverState& state, QWidget* settingsPanel, ReportSources sources,
                                   std::function<void(const std::string&)> memo, ReceptionReportsOptions options)
    : state_(state), sources_(sources), memo_(std::move(memo)), options_(std::move(options)),
      dataLog_(options_.dataLog)
{
    web::InitHttpLibrary();
    // Filling both functions in here lets StartWebThread and OpenDataLog call them without a test.
    if (!options_.makePoster)
        options_.makePoster = [] { return web::MakeHttpPoster(web::ReportServiceTimeouts()); };
    if (!options_.now)
        options_.now = [] { return std::chrono::system_clock::now(); };

    // Qt's parent chain owns all these controls through Box, so the destructor deletes none of
    // them.
    Box = new QWidget(settingsPanel);
    Box->setObjectName("ReportsBox");
    Box->setGeometry(0, 0, 200, 190);
    WebOnOffBtn = new ImageSwitch(Box, "WebOnOffBtn");
    WebOnOffBtn->setGeometry(4, 4, 36, 20);
    SaveOnOffBtn = new ImageSwitch(Box, "SaveOnOffBtn");
    SaveOnOffBtn->setGeometry(4, 28, 36, 20);
    SizeMemStream = Label(Box, "SizeMemStream", 48, 4, 80);
    NbWebErrTxt = Label(Box, "NbWebErrTxt", 48, 28, 60);
    TxtErrorNumber = Label(Box, "TxtErrorNumber", 112, 28, 60);
    Station_IDTxt = Label(Box, "Station_IDTxt", 4, 54, 190);
    LocatorTxt = Label(Box, "LocatorTxt", 4, 74, 90);
    VilleTxt = Label(Box, "VilleTxt", 100, 74, 94);
    DirAntenne = Edit(Box, "DirAntenne", 4, 96, 90);
    GainAntenne = Edit(Box, "GainAntenne", 100, 96, 40);
    GainPreampli = Edit(Box, "GainPreampli", 146, 96, 40);
    for (QLabel* counter : {SizeMemStream, NbWebErrTxt, TxtErrorNumber}) {
        QPalette palette = counter->palette();
        palette.setColor(QPalette::Window, QColor(192, 220, 192)); // money green
        counter->setPalette(palette);
        counter->setAutoFillBackground(true);
    }
    SizeMemStream->setText(NoThreadSize);
    connect(WebOnOffBtn, &ImageSwitch::clicked, this, [this] { WebOnOffBtnClick(); });
    connect(SaveOnOffBtn, &ImageSwitch::clicked, this, [this] { SaveOnOffBtnClick(); });

    // A queued call asks the event loop for a drain at once.
    mailbox_.SetNotify([this] { QMetaObject::invokeMethod(this, &ReceptionReports::DrainMailbox, Qt::QueuedConnection); });
}

ReceptionReports::~ReceptionReports()
{
    // The thread's last calls are served by the wait for its end, not by the event loop.
    mailbox_.SetNotify(nullptr);
    exiting_ = true;
    // Calls served during this wait can write to the labels and switches, so settingsPanel must
    // still exist when this object is destroyed.
    StopWebThread();
    CloseDataLog();
    // Closed last, since the thread needs the mailbox until it has ended.
    mailbox_.Close();
}

void ReceptionReports::Memo(const std::string& line)
{
    if (memo_)
        memo_(line);
}

std::string ReceptionReports::Setting(const char* key) const { return state_.ConfigSettings.get(key).value_or(""); }

void ReceptionReports::SaveOnOffBtnClick()
{
    SaveOnOffBtn->SetTag(SaveOnOffBtn->Tag() != 0 ? 0 : 1);
    XMLClick();
}

void ReceptionReports::WebOnOffBtnClick()
{
    WebOnOffBtn->SetTag(WebOnOffBtn->Tag() != 0 ? 0 : 1);
    XMLClick();
}

void ReceptionReports::XMLClick()
{
    // Stops a late click, or the call queued by DataLogFailed, from starting a thread once
    // shut-down has begun.
    if (exiting_)
        return;
    const bool web = WebOnOffBtn->Tag() == 1;
    const bool save = SaveOnOffBtn->Tag() == 1;
    // Ending the old thread first on every path keeps at most one alive.
    StopWebThread();
    // A log whose writing failed is given up here, so that saving switched on again gets a new file.
    if (dataLog_.Failed())
        CloseDataLog();
    // DataLogOpen keeps the same file across a restart, for instance when only the web switch is
    // clicked while saving is on. If opening fails, the thread is started all the same.
    if (web || save) {
        // The log opens before the thread starts, so the thread finds it open or closed, never half-made.
        if (save && !state_.DataLogOpen)
            OpenDataLog();
        StartWebThread();
    } else {
        SizeMemStream->setText(NoThreadSize);
    }
    if (!save && state_.DataLogOpen)
        CloseDataLog();
}

void ReceptionReports::StartWebThread()
{
    const web::ReportEndpoint endpoint = web::ReportServiceEndpoint(Setting("ReportServer"));
    // Each restart comes through here, so a problem is written again only when its text differs
    // from the last one written. The thread starts either way.
    if (WebOnOffBtn->Tag() == 1 && !endpoint.problem.empty() && endpoint.problem != endpointNotice_) {
        Memo(endpoint.problem);
        endpointNotice_ = endpoint.problem;
    }
    WebThreadLinks links{mailbox_, state_, dataLog_};
    // The callbacks capture this, so the thread has to end before the object does; the destructor
    // waits for that.
    links.CollectReportValues = [this] { return CollectReportValues(); };
    links.ShowReportCounters = [this](const ReportCounters& counters, bool off) { ShowReportCounters(counters, off); };
    links.DataLogFailed = [this](const std::string& text) { DataLogFailed(text); };
    links.ThreadFailed = [this](const std::string& text) { Memo(text); };
    links.url = endpoint.url;
    links.now = options_.now;
    FWebThread_ = std::make_unique<TWebThread>(std::move(links), options_.makePoster());
}

void ReceptionReports::StopWebThread()
{
    if (!FWebThread_)
        return;
    // The field is cleared first: a step served during the wait sees no thread.
    std::unique_ptr<TWebThread> thread = std::move(FWebThread_);
    // Terminate asks and WaitFor waits. The wait must serve the thread's calls, because a thread
    // blocked on an answer from the main thread would otherwise never end.
    thread->Terminate();
    thread->WaitFor();
}

void ReceptionReports::OpenDataLog()
{
    const std::string name = DataLogFileName(Setting("OM_ID"), LocalTimeOf(options_.now()));
    const std::string failure = dataLog_.Open(name);
    // DataLogOpen stays false and the save switch stays on, so the next XMLClick tries to open a
    // log again.
    if (!failure.empty()) {
        Memo(failure);
        return;
    }
    state_.DataLogOpen = true;
}

void ReceptionReports::CloseDataLog()
{
    if (!state_.DataLogOpen && !dataLog_.IsOpen())
        return;
    const std::string failure = dataLog_.Close();
    // Cleared even when closing reports a failure, so that saving can open a new file later.
    state_.DataLogOpen = false;
    if (!failure.empty())
        Memo(failure);
}

void ReceptionReports::DataLogFailed(const std::string& text)
{
    Memo(text);
    // Cleared at once, so the queued XMLClick finds saving off: it closes the log and keeps a
    // thread running only if the web switch is on.
    SaveOnOffBtn->SetTag(0);
    // The log is closed by XMLClick from the event loop, once no wait for the thread is under way.
    QMetaObject::invokeMethod(this, [this] { XMLClick(); }, Qt::QueuedConnection);
}

void ReceptionReports::ResetFailureCount() { NbWebErrTxt->setText(QStringLiteral("0")); }

void ReceptionReports::SetCaption(const std::string& name, const std::string& text)
{
    const QString shown = QString::fromStdString(text);
    // Controls are found by the object names given in the constructor, so those names must match
    // the ones callers pass.
    for (QLabel* label : {Station_IDTxt, LocatorTxt, VilleTxt})
        if (label->objectName().toStdString() == name)
            label->setText(shown);
    for (QLineEdit* edit : {DirAntenne, GainAntenne, GainPreampli})
        if (edit->objectName().toStdString() == name)
            edit->setText(shown);
}

void ReceptionReports::ApplyWebSwitch(bool on)
{
    WebOnOffBtn->SetTag(on ? 1 : 0);
    // An off switch is only stored here; the XMLClick in ApplySaveSwitch, a later configuration
    // step, applies it.
    if (on)
        XMLClick();
}

void ReceptionReports::ApplySaveSwitch(bool on)
{
    // With the old log closed, XMLClick opens a new one if saving is on, named with the OM_ID now
    // configured. The thread ends first so that it isn't writing while the file closes.
    if (state_.DataLogOpen) {
        StopWebThread();
        CloseDataLog();
    }
    SaveOnOffBtn->SetTag(on ? 1 : 0);
    XMLClick();
}

void ReceptionReports::SwitchSaveOffForExit() { SaveOnOffBtn->SetTag(0); }

void ReceptionReports::StopPostingForExit()
{
    exiting_ = true;
    // The thread is not waited for, and FWebThread_ keeps it for StopWebThreadForExit.
    if (FWebThread_)
        FWebThread_->Terminate();
}

void ReceptionReports::StopWebThreadForExit()
{
    exiting_ = true;
    StopWebThread();
}

ReportSnapshot ReceptionReports::CollectReportValues()
{
    const ReportSources& s = sources_;
    ReportSnapshot r;
    r.WebOn = WebOnOffBtn->Tag() == 1;
    r.SaveOn = SaveOnOffBtn->Tag() == 1;
    r.freqtxt = s.mskFrequency->Text().toStdString();
    r.bbgaintxt = Text(s.BaseBandGainTxt);
    r.agc1txt = Agc1Text(Text(s.StAGC1Unit));
    // Rounds a half to the even neighbour in the default rounding mode: 62.5 gives "62".
    r.rfleveltxt = std::to_string(static_cast<long>(std::nearbyint(s.MeterLevel1->Value())));
    r.mertxt = Text(s.StNoise);
    r.vbertxt = std::to_string(s.GgVber->value());
    // The DVB-S2 counters unless the radio or the demodulator says DVB-S.
    const QString demodState = s.DemodStateTxt ? s.DemodStateTxt->text() : QString();
    const bool dvbS2 = !frontend::DvbSMode(demodState, s.DVBmodeRg->ItemIndex());
    // The same labels hold different counters in the two modes: NbErr1Txt is the BCH count in
    // DVB-S2 but the Viterbi count in DVB-S.
    if (dvbS2) {
        r.viterrtxt = "LDPC_" + Text(s.NbErr3Txt);
        r.rserrtxt = "BCH_" + Text(s.NbErr1Txt);
    } else {
        r.viterrtxt = Text(s.NbErr1Txt);
        r.rserrtxt = Text(s.NbErr2Txt);
    }
    r.fecValTxt = Text(s.FecTxt);
    r.freqlocktxt = s.LedCar_lock->Tag() == 1 ? "1" : "0";
    r.srlocktxt = s.LedTimingLock->Tag() == 1 ? "1" : "0";
    // "1" needs both the green LED and an error text of exactly "0"; an empty or dashed text gives
    // "0".
    r.TS_OkTxt = s.zLedTSdataStatus->LEDColor() == widgets::lctGreen && Text(s.NbErr2Txt) == "0" ? "1" : "0";
    // The app:: prefix is needed because the member function of the same name hides the free one.
    ReportBoardText_ = app::ReportBoardText(state_.NimKind, state_.BoardEdition.load());
    r.ReportBoardText = ReportBoardText_;
    return r;
}

void ReceptionReports::ShowReportCounters(const ReportCounters& counters, bool switchReportingOff)
{
    SizeMemStream->setText(QString::fromStdString(counters.sizeTxt));
    NbWebErrTxt->setText(QString::fromStdString(counters.NbErrTxt));
    TxtErrorNumber->setText(QString::fromStdString(counters.NumErrTxt));
    // Only the tag changes. XMLClick would wait for the very thread whose call is being served
    // here; the next snapshot carries WebOn as false instead.
    if (switchReportingOff)
        WebOnOffBtn->SetTag(0);
}

} // namespace ondrel::app
