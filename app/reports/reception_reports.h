#pragma once
// The reception reports on the receiver window: the "web" and "save" switches, the counters of the settings
// panel, the station's texts from the configuration, the report thread and the data log. XMLClick applies
// the two switches: while either is on a report thread runs (every switch click restarts it), and while
// saving is on the data log is open.
//
// Main thread only, except what the report thread does (web_thread.h). The thread's calls onto the main
// thread are drained from the event loop and while the window waits for the thread to end.
#include "app/image_switch.h"
#include "app/reports/data_log.h"
#include "web/report_upload.h"
#include "app/reports/web_thread.h"

#include "receiver/receiver_state.h"
#include "stream/reader/main_thread_mailbox.h"

#include <QObject>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

class QLabel;
class QLineEdit;
class QProgressBar;
class QWidget;

namespace ondrel::widgets {
class AngularGauge;
class ImageLed;
class MaskEdit;
class RadioGroup;
class TzLed;
} // namespace ondrel::widgets

namespace ondrel::app {

// The window's controls a report reads (CollectReportValues).
struct ReportSources {
    widgets::MaskEdit* mskFrequency = nullptr;
    QLabel* BaseBandGainTxt = nullptr;
    QLabel* StAGC1Unit = nullptr;
    widgets::AngularGauge* MeterLevel1 = nullptr;
    QLabel* StNoise = nullptr;
    widgets::RadioGroup* DVBmodeRg = nullptr;
    QLabel* DemodStateTxt = nullptr;
    QProgressBar* GgVber = nullptr;
    QLabel* NbErr1Txt = nullptr;
    QLabel* NbErr2Txt = nullptr;
    QLabel* NbErr3Txt = nullptr;
    QLabel* FecTxt = nullptr;
    widgets::ImageLed* LedCar_lock = nullptr;   // the carrier lock
    widgets::ImageLed* LedTimingLock = nullptr; // the symbol-rate (timing) lock
    widgets::TzLed* zLedTSdataStatus = nullptr; // green while the stream is locked
};

struct ReceptionReportsOptions {
    // The HTTP client of each new report thread; the real one when empty.
    std::function<std::unique_ptr<web::ReportPoster>()> makePoster;
    // Wall-clock time (data log names and lines); the system's when empty.
    std::function<std::chrono::system_clock::time_point()> now;
    DataLogOptions dataLog;
};

class ReceptionReports final : public QObject {
    Q_OBJECT
public:
    // The switches and texts go in one block (`Box`) on `settingsPanel`. Built on the main thread, which
    // also sets up the HTTP library here, once, before any report thread exists.
    ReceptionReports(receiver::ReceiverState& state, QWidget* settingsPanel, ReportSources sources,
                     std::function<void(const std::string&)> memo,
                     ReceptionReportsOptions options = ReceptionReportsOptions());
    // Stops a report thread that is left (serving its calls) and closes the data log.
    ~ReceptionReports() override;

    // Applies the two switches: (re)starts or stops the report thread, opens or closes the data log.
    void XMLClick();
    // OnClick of SaveOnOffBtn and WebOnOffBtn: the switch changes state, then XMLClick.
    void SaveOnOffBtnClick();
    void WebOnOffBtnClick();
    // Stops the report thread when one runs: terminate, wait for its end (serving its calls), free it.
    void StopWebThread();
    // When the data log is open: an empty line, then it is closed; DataLogOpen := false.
    void CloseDataLog();

    // Configuration read. Step 1: the failure count shows "0". Step 4: the station's texts (control name
    // and text; other names are left alone). Step 7: the web switch, and XMLClick when it is on. Step 15:
    // a data log opened meanwhile is closed (the thread stopped first), the save switch, XMLClick.
    void ResetFailureCount();
    void SetCaption(const std::string& name, const std::string& text);
    void ApplyWebSwitch(bool on);
    void ApplySaveSwitch(bool on);

    // Shut-down: the save switch goes off (nothing else runs); the report thread is stopped for good.
    // StopPostingForExit comes first, with the timers: the thread is asked to end and its post under way is
    // aborted, so nothing is posted while the shut-down's other steps run; StopWebThreadForExit waits for
    // its end.
    void SwitchSaveOffForExit();
    void StopPostingForExit();
    void StopWebThreadForExit();

    // The report thread's main-thread steps.
    ReportSnapshot CollectReportValues();
    void ShowReportCounters(const ReportCounters& counters, bool switchReportingOff);

    // Runs the report thread's queued calls; also run by the event loop whenever one is queued.
    void DrainMailbox() { mailbox_.Drain(); }
    stream::MainThreadMailbox& Mailbox() { return mailbox_; }
    TWebThread* FWebThread() { return FWebThread_.get(); }
    const DataLog& DataLogFile() const { return dataLog_; }
    // The board edition's name in the reports, as the last snapshot set it.
    const std::string& ReportBoardText() const { return ReportBoardText_; }

    QWidget* Box = nullptr;
    ImageSwitch* WebOnOffBtn = nullptr;  // post reports
    ImageSwitch* SaveOnOffBtn = nullptr; // write the data log
    QLabel* SizeMemStream = nullptr;     // bytes of the last report posted
    QLabel* NbWebErrTxt = nullptr;       // failed uploads
    QLabel* TxtErrorNumber = nullptr;    // the last socket error number
    QLabel* Station_IDTxt = nullptr;
    QLabel* LocatorTxt = nullptr;
    QLabel* VilleTxt = nullptr;
    QLineEdit* DirAntenne = nullptr;
    QLineEdit* GainAntenne = nullptr;
    QLineEdit* GainPreampli = nullptr;

private:
    void StartWebThread();
    void OpenDataLog();
    void DataLogFailed(const std::string& text);
    void Memo(const std::string& line);
    std::string Setting(const char* key) const;

    receiver::ReceiverState& state_;
    ReportSources sources_;
    std::function<void(const std::string&)> memo_;
    ReceptionReportsOptions options_;
    std::string ReportBoardText_;
    std::string endpointNotice_; // the last "not posted" line written, so that it is written once
    bool exiting_ = false;
    stream::MainThreadMailbox mailbox_;
    DataLog dataLog_;
    std::unique_ptr<TWebThread> FWebThread_; // after what it uses: it goes first
};

} // namespace ondrel::app
