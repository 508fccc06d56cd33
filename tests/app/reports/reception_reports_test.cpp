// The reception reports on a window: the web and save switches, the data log files, what a report reads
// from the window's controls, the counters, and posts to a server of the test on 127.0.0.1 (answering,
// refusing, or never answering while the window keeps running).
#include "support/qt_environment.h"

#include "app/reports/reception_reports.h"
#include "hardware/clock.h"
#include "stream/reader/reader_rig.h"
#include "support/loopback_http_server.h"
#include "web/report_upload.h"
#include "widgets/angular_gauge.h"
#include "widgets/image_led.h"
#include "widgets/led.h"
#include "widgets/mask_edit.h"
#include "widgets/radio_group.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTimer>

#include <pugixml.hpp>

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace ondrel::testing {
namespace {

// Initialising this variable registers the environment before main runs, as GoogleTest needs it
// before the tests start. GoogleTest takes ownership of the object, so nothing here deletes it.
const auto* const qtEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

constexpr int kBoundMs = 30'000; // a guard against a hang, not a pace

// A local time on the fixture's day (14 December 2026).
std::chrono::system_clock::time_point LocalMoment(int hour, int minute, int second)
{
    std::tm t = FixedTime();
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    // Lets mktime work out whether daylight saving applies. The moment then reads as the given
    // hour in the local zone of whichever machine runs the test.
    t.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&t));
}

// The window's controls a report reads, showing a locked DVB-S2 carrier.
struct ShownValues {
    ShownValues()
    {
        // The values are chosen so that a report has to transform them: "1234" is reported as
        // "12", for example.
        mskFrequency->SetEditMask("########");
        mskFrequency->SetText("01255000");
        BaseBandGainTxt->setText("6");
        StAGC1Unit->setText("1234");
        // The range goes first, so that the value set after it lies inside.
        MeterLevel1->SetMin(-110);
        MeterLevel1->SetMax(-10);
        MeterLevel1->SetValue(-45.5); // rounds to the even -46
        StNoise->setText("8.7dB");
        // The items come before the index, which refers to one of them. Index 2 is "Auto", where
        // the demodulator's text decides which error counts are reported.
        DVBmodeRg->SetItems({"DVB-S", "DVB-S2", "Auto"});
        DVBmodeRg->SetItemIndex(2);
        DemodStateTxt->setText("DVB-S2");
        GgVber->setValue(3);
        NbErr1Txt->setText("0");
        NbErr2Txt->setText("0");
        NbErr3Txt->setText("7");
        // The data log takes three characters from the seventh on, which here gives "SK_".
        FecTxt->setText("3/4 QPSK_LP35");
        LedCar_lock->SetTag(1);
        LedTimingLock->SetTag(1);
        zLedTSdataStatus->SetLEDColor(widgets::lctGreen);
    }
    app::ReportSources Sources()
    {
        // The values are matched by position. Many of them are QLabel pointers, so swapping two
        // compiles and only shows up as a wrong field in a report.
        return {mskFrequency, BaseBandGainTxt, StAGC1Unit, MeterLevel1, StNoise, DVBmodeRg, DemodStateTxt, GgVber,
                NbErr1Txt, NbErr2Txt, NbErr3Txt, FecTxt, LedCar_lock, LedTimingLock, zLedTSdataStatus};
    }
    // Declared first, so it exists before the controls that take it as parent. It deletes them as
    // its children, which is why the raw pointers below are never deleted here.
    QWidget panel;
    widgets::MaskEdit* mskFrequency = new widgets::MaskEdit(&panel);
    QLabel* BaseBandGainTxt = new QLabel(&panel);
    QLabel* StAGC1Unit = new QLabel(&panel);
    widgets::AngularGauge* MeterLevel1 = new widgets::AngularGauge(&panel);
    QLabel* StNoise = new QLabel(&panel);
    widgets::RadioGroup* DVBmodeRg = new widgets::RadioGroup(&panel);
    QLabel* DemodStateTxt = new QLabel(&panel);
    QProgressBar* GgVber = new QProgressBar(&panel);
    QLabel* NbErr1Txt = new QLabel(&panel);
    QLabel* NbErr2Txt = new QLabel(&panel);
    QLabel* NbErr3Txt = new QLabel(&panel);
    QLabel* FecTxt = new QLabel(&panel);
    widgets::ImageLed* LedCar_lock = new widgets::ImageLed(&panel, "LedCar_lock");
    widgets::ImageLed* LedTimingLock = new widgets::ImageLed(&panel, "LedTimingLock");
    widgets::TzLed* zLedTSdataStatus = new widgets::TzLed(&panel);
};

// Each test adjusts the state first and then calls Make, which builds the reports on the shown
// controls. From there it clicks the switches and pumps the event loop until the effect shows.
// Lines meant for the user are collected in memo.
class ReportsWindow : public ::testing::Test {
protected:
    ReportsWindow()
    {
        state.ConfigSettings.set("Version", "991h");
        state.ConfigSettings.set("OM_ID", "NO-INI");
        // Empty by default, so a test that wants posts has to set a server before it switches
        // reporting on.
        state.ConfigSettings.set("ReportServer", "");
        state.NimKind = 5;
        // The same ratio as the "8.7dB" label, in tenths; the data log writes it as 87.
        state.CnTenths = 87;
        state.SymbolRateKs = 333;
        state.ActiveFreqPreset = 1;
    }
    // The reports hold pointers to the shown controls and callbacks into this object, so they go
    // before everything else.
    ~ReportsWindow() override { reports.reset(); }
    void Make(app::ReceptionReportsOptions options = {})
    {
        // Overrides whatever directory the caller gave, so the log files land in the temporary
        // folder.
        options.dataLog.directory = folder.Path();
        // Reads the member at each call, so a test moves the time by assigning to now.
        options.now = [this] { return now; };
        // The new object is built before the assignment destroys an old one. A test that calls
        // Make twice therefore resets reports in between, or two would exist at once.
        reports = std::make_unique<app::ReceptionReports>(state, &settingsPanel, shown.Sources(),
                                                          [this](const std::string& line) { memo.push_back(line); },
                                                          std::move(options));
    }
    // Runs the event loop until `done`, within the guard.
    bool Pump(const std::function<bool()>& done)
    {
        // Measures real time, not the fixture's virtual clock, so the guard works even if the
        // virtual time stands still.
        QElapsedTimer elapsed;
        elapsed.start();
        // The condition is tested before any event is handled, so one that already holds returns
        // without running the loop.
        while (!done() && elapsed.elapsed() < kBoundMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // Asks once more, so a condition met during the last pass still counts when the time has
        // run out.
        return done();
    }
    // The text of a data log, by its name in the folder.
    std::string Log(const std::string& name) const
    {
        // The bytes are taken unchanged, so the carriage returns can be checked as well.
        const std::vector<uint8_t> bytes = folder.Read(name);
        return std::string(bytes.begin(), bytes.end());
    }
    // Counts line ends, so a line still being written is left out, while the empty line added at
    // the close is counted.
    size_t LinesIn(const std::string& name) const
    {
        const std::string text = Log(name);
        return size_t(std::count(text.begin(), text.end(), '\n'));
    }
    std::string OpenLogName() const
    {
        return std::filesystem::path(reports->DataLogFile().Path()).filename().string();
    }

    // Members are destroyed in reverse order, so the clock outlives the ScopedClock that refers to
    // it, and the reports, declared last, go before all they use.
    VirtualClock clock;
    ScopedClock scoped{clock};
    TempDir folder;
    receiver::ReceiverState state;
    ShownValues shown;
    QWidget settingsPanel;
    // The moment that appears in the log's name as 23h18mn38s and in its lines as 23:18:38:000.
    std::chrono::system_clock::time_point now = LocalMoment(23, 18, 38);
    std::vector<std::string> memo;
    std::unique_ptr<app::ReceptionReports> reports;
};

TEST_F(ReportsWindow, ASnapshotReadsTheLampsAndTheModesErrorCounts)
{
    Make();
    app::ReportSnapshot s = reports->CollectReportValues();
    EXPECT_EQ(s.freqtxt, "01255000");
    EXPECT_EQ(s.agc1txt, "12");
    EXPECT_EQ(s.rfleveltxt, "-46");
    EXPECT_EQ(s.freqlocktxt, "1") << "the carrier lock lamp";
    EXPECT_EQ(s.srlocktxt, "1") << "the timing lock lamp";
    EXPECT_EQ(s.TS_OkTxt, "1");
    EXPECT_EQ(s.ReportBoardText, "Rendax?-9");
    EXPECT_EQ(reports->ReportBoardText(), "Rendax?-9");

    struct Case {
        int mode;
        const char* demod;
        const char* viterr;
        const char* rserr;
    };
    const std::vector<Case> cases = {
        {2, "DVB-S2", "LDPC_7", "BCH_0"}, {1, "DVB-S2", "LDPC_7", "BCH_0"}, {1, "DVB-S", "0", "5"},
        {0, "DVB-S2", "0", "5"},          {2, "", "LDPC_7", "BCH_0"},
    };
    // The three labels now show 0, 5 and 7, so each result tells which label it came from. For
    // DVB-S2 the LDPC count is the third label and the BCH count the first; for DVB-S the two
    // counts are the first and the second. Mode 0 gives the DVB-S pair even when the demodulator's
    // text says "DVB-S2", and in automatic mode an empty text gives the DVB-S2 pair.
    shown.NbErr2Txt->setText("5");
    for (const Case& c : cases) {
        shown.DVBmodeRg->SetItemIndex(c.mode);
        shown.DemodStateTxt->setText(c.demod);
        s = reports->CollectReportValues();
        EXPECT_EQ(s.viterrtxt, c.viterr) << c.mode << " " << c.demod;
        EXPECT_EQ(s.rserrtxt, c.rserr) << c.mode << " " << c.demod;
        EXPECT_EQ(s.TS_OkTxt, "0") << "errors in the stream";
    }
    shown.LedCar_lock->SetTag(0);
    shown.zLedTSdataStatus->SetLEDColor(widgets::lctRed);
    // With the error count back at 0, the stream's "0" below must come from the lamps.
    shown.NbErr2Txt->setText("0");
    s = reports->CollectReportValues();
    EXPECT_EQ(s.freqlocktxt, "0");
    EXPECT_EQ(s.TS_OkTxt, "0");
}

TEST_F(ReportsWindow, SavingOnlyWritesALineEachCycleAndPostsNothing)
{
    LoopbackHttpServer server;
    // A working server is configured, so the empty request list at the end shows that saving alone
    // does not post.
    state.ConfigSettings.set("ReportServer", server.hostAndPort());
    Make();
    EXPECT_EQ(reports->SizeMemStream->text(), "----------");
    // The thread exists only once one of the two switches is on.
    EXPECT_EQ(reports->FWebThread(), nullptr);

    reports->SaveOnOffBtnClick();
    EXPECT_EQ(reports->SaveOnOffBtn->Tag(), 1);
    ASSERT_NE(reports->FWebThread(), nullptr);
    ASSERT_TRUE(state.DataLogOpen);
    // Built from OM_ID and the fixture's moment, in day, month, year order.
    const std::string log = "NO-INI_ZorvelData_14_12_2026_23h18mn38s.txt";
    ASSERT_EQ(OpenLogName(), log);
    // More than one line shows that writing repeats with the cycle and is not a single write at
    // the click.
    ASSERT_TRUE(Pump([&] { return LinesIn(log) >= 3; }));

    reports->SaveOnOffBtnClick();
    EXPECT_EQ(reports->FWebThread(), nullptr);
    EXPECT_FALSE(state.DataLogOpen);
    EXPECT_EQ(reports->SizeMemStream->text(), "----------");
    EXPECT_TRUE(server.requests().empty());

    const std::string text = Log(log);
    // Guards the subtraction below, which would wrap around for a shorter text.
    ASSERT_GE(text.size(), 4u);
    EXPECT_EQ(text.substr(text.size() - 4), "\r\n\r\n") << "one empty line at the close";
    std::istringstream lines(text);
    std::string line;
    std::getline(lines, line);
    // The line holds OM_ID, the time, the rounded level -46 and the 87 tenths, and further on the
    // two error counts and the "SK_" cut from the FEC text. The "\r" remains because getline
    // removes only the "\n".
    EXPECT_EQ(line, "NO-INI,23:18:38:000,-46,87,3,LDPC_7,BCH_0,1,1,SK_,1\r");
}

TEST_F(ReportsWindow, SavingOffAndOnAgainOpensANewFile)
{
    Make();
    reports->SaveOnOffBtnClick();
    const std::string first = OpenLogName();
    ASSERT_TRUE(Pump([&] { return LinesIn(first) >= 1; }));
    reports->SaveOnOffBtnClick();
    // The name is precise to the second, so the second file needs a later moment to get a name of
    // its own.
    now = LocalMoment(23, 19, 2);
    shown.FecTxt->setText("1/2"); // shorter than seven characters: an empty field
    reports->SaveOnOffBtnClick();
    const std::string second = OpenLogName();
    EXPECT_EQ(second, "NO-INI_ZorvelData_14_12_2026_23h19mn02s.txt");
    ASSERT_TRUE(Pump([&] { return LinesIn(second) >= 1; }));
    reports->SaveOnOffBtnClick();

    EXPECT_EQ(folder.Files(), (std::vector<std::string>{first, second}));
    const std::string old = Log(first);
    // Finding the first empty line exactly four characters before the end proves that there is
    // none earlier.
    EXPECT_EQ(old.find("\r\n\r\n"), old.size() - 4) << "one empty line, at the end";
    // The two commas in a row are the empty FEC field.
    EXPECT_EQ(Log(second).rfind("NO-INI,23:19:02:000,-46,87,3,LDPC_7,BCH_0,1,1,,1\r\n", 0), 0u);
}

TEST_F(ReportsWindow, ReportingPostsTheWindowsValuesAndShowsTheCounters)
{
    LoopbackHttpServer server;
    state.ConfigSettings.set("ReportServer", server.hostAndPort());
    Make();
    // Puts "0" into the failure label, which is empty until then; the check after the posts relies
    // on it.
    reports->ResetFailureCount();
    reports->WebOnOffBtnClick();
    ASSERT_NE(reports->FWebThread(), nullptr);
    EXPECT_FALSE(state.DataLogOpen) << "saving is off";
    // Both conditions are needed, because the server has a request before the window shows its
    // size. Two requests show that posting repeats.
    ASSERT_TRUE(Pump([&] { return server.requests().size() >= 2 && reports->SizeMemStream->text() != "----------"; }));
    reports->WebOnOffBtnClick();
    EXPECT_EQ(reports->FWebThread(), nullptr);

    const LoopbackHttpServer::Request request = server.requests().front();
    EXPECT_EQ(request.header("Content-Type"), "multipart/form-data");
    pugi::xml_document report;
    ASSERT_TRUE(report.load_string(request.body.c_str()));
    const pugi::xml_node status = report.child("ZorvelReport").child("Status");
    EXPECT_STREQ(status.attribute("FreqLock").value(), "1");
    EXPECT_STREQ(status.attribute("SRLock").value(), "1");
    EXPECT_STREQ(status.attribute("TS_OK").value(), "1");
    EXPECT_STREQ(report.child("ZorvelReport").child("AGC1").text().get(), "12");
    EXPECT_STREQ(report.child("ZorvelReport").child("RFLevel").text().get(), "-46");
    // Comes from SymbolRateKs in the state, with the unit added, and not from a control.
    EXPECT_STREQ(report.child("ZorvelReport").child("SR").text().get(), "333 kS");
    EXPECT_EQ(reports->NbWebErrTxt->text(), "0");
    EXPECT_EQ(reports->TxtErrorNumber->text(), ".....");
    EXPECT_EQ(reports->SizeMemStream->text(), "----------") << "both switches off";
    EXPECT_TRUE(folder.Files().empty());
    EXPECT_TRUE(memo.empty());
}

TEST_F(ReportsWindow, ARefusedConnectionCountsAndKeepsReportingOn)
{
    // Nothing listens on this port, so each connection is refused at once instead of running into
    // a time-out.
    state.ConfigSettings.set("ReportServer", "127.0.0.1:" + std::to_string(LoopbackHttpServer::ClosedPort()));
    Make();
    reports->WebOnOffBtnClick();
    // The label may still be empty here; toInt turns that into 0, so the wait simply goes on.
    ASSERT_TRUE(Pump([&] { return reports->NbWebErrTxt->text().toInt() >= 6; }));
    // Stops the thread without touching the switch, so the tag checked below shows what the
    // failures left behind.
    reports->StopWebThread();
    EXPECT_EQ(reports->TxtErrorNumber->text(), "10061");
    EXPECT_EQ(reports->WebOnOffBtn->Tag(), 1) << "a refusal never switches reporting off";
    // At least six, because more failures can be counted before the thread has stopped.
    EXPECT_GE(state.WebErrorCount.load(), 6);
}

TEST_F(ReportsWindow, ASilentServerLeavesTheWindowRunningAndTheStopDoesNotWaitForIt)
{
    LoopbackHttpServer server(200, LoopbackHttpServer::Answer::Never);
    state.ConfigSettings.set("ReportServer", server.hostAndPort());
    app::ReceptionReportsOptions options;
    options.makePoster = [] {
        web::HttpTimeouts patient; // the client would wait a minute for the silent server
        // Longer than both the guard of Pump and the limit checked on the stop, so a switch that
        // waited out the client would fail the test.
        patient.connectMs = patient.totalMs = 60'000;
        return web::MakeHttpPoster(patient);
    };
    Make(std::move(options));
    reports->ResetFailureCount();
    reports->WebOnOffBtnClick();
    // Once the request has reached the server, the post is known to be under way.
    ASSERT_TRUE(Pump([&] { return server.requests().size() == 1; }));

    // The report thread waits for an answer; the event loop goes on meanwhile.
    int ticks = 0;
    // The ticks are delivered by this thread's event loop, so five of them show that the pending
    // post does not block it.
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    tick.start(5);
    ASSERT_TRUE(Pump([&] { return ticks >= 5; }));
    EXPECT_EQ(reports->NbWebErrTxt->text(), "0") << "still waiting";

    // Stopping aborts the post under way: it neither waits for the client's time-out nor counts a failure.
    const QString errorNumber = reports->TxtErrorNumber->text();
    const auto before = std::chrono::steady_clock::now();
    reports->WebOnOffBtnClick();
    const auto took = std::chrono::steady_clock::now() - before;
    // Half the client's time-out: it catches a switch that waits for the server, not a slow machine.
    EXPECT_LT(took, std::chrono::seconds(30)) << "the switch waited for the silent server";
    EXPECT_EQ(reports->FWebThread(), nullptr);
    EXPECT_EQ(reports->NbWebErrTxt->text(), "0");
    EXPECT_EQ(reports->TxtErrorNumber->text(), errorNumber);
    // Still the one request: the aborted post was not tried again.
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(ReportsWindow, BadSettingsAndAnUnwritableFolderEachGetOneLine)
{
    struct Case {
        const char* server;
        const char* line;
    };
    const std::vector<Case> cases = {
        {"", "ReportServer is empty in [WebMonitoring]: reception reports are not posted"},
        {"http://x/y", "ReportServer \"http://x/y\" in [WebMonitoring] is not host[:port]: reception reports are not posted"},
    };
    for (const Case& c : cases) {
        memo.clear();
        state.ConfigSettings.set("ReportServer", c.server);
        Make();
        reports->WebOnOffBtnClick();
        const int64_t start = clock.nowMicros();
        // Two seconds on the virtual clock, which leaves room for a line repeated at each cycle to
        // show up.
        ASSERT_TRUE(Pump([&] { return clock.nowMicros() >= start + 2'000'000; })); // several cycles
        reports->WebOnOffBtnClick();
        reports->WebOnOffBtnClick(); // on again: the line is not repeated
        reports->WebOnOffBtnClick();
        EXPECT_EQ(memo, (std::vector<std::string>{c.line}));
        // ResetFailureCount is not called in this test, so the label stays empty and does not show
        // "0".
        EXPECT_EQ(reports->NbWebErrTxt->text(), "") << "nothing was posted, nothing failed";
        // Ends these reports before the next round builds new ones on the same state and controls.
        reports.reset();
    }

    memo.clear();
    app::ReceptionReportsOptions options;
    Make(options);
    // Comes after Make and before the click, so it is the opening of the log that fails.
    std::filesystem::remove_all(folder.Path()); // the working directory is gone
    reports->SaveOnOffBtnClick();
    EXPECT_FALSE(state.DataLogOpen);
    ASSERT_EQ(memo.size(), 1u);
    // Only the start is compared, since the rest of the line gives the particular reason.
    EXPECT_EQ(memo[0].rfind("Data log not saved: ", 0), 0u) << memo[0];
    // A log that cannot be opened leaves the thread running, whereas a write that fails later ends
    // it, as the next test shows.
    EXPECT_NE(reports->FWebThread(), nullptr) << "the thread runs; it writes no lines";
    reports->SaveOnOffBtnClick();
    EXPECT_EQ(memo.size(), 1u);
}

TEST_F(ReportsWindow, AFailedWriteClosesTheLogAndSwitchesSavingOff)
{
    int writes = 0;
    app::ReceptionReportsOptions options;
    // Passes the first line through to the real file, so the log holds one good line when the
    // second write fails.
    options.dataLog.write = [&writes](int fd, const void* data, size_t size) -> ssize_t {
        if (++writes == 2) { // the second line
            errno = EIO;
            return -1;
        }
        return ::write(fd, data, size);
    };
    Make(options);
    reports->SaveOnOffBtnClick();
    // Taken while the log is open, because the file is read again after the failure has closed it.
    const std::string log = OpenLogName();
    ASSERT_TRUE(Pump([&] { return !state.DataLogOpen; }));
    EXPECT_EQ(reports->SaveOnOffBtn->Tag(), 0);
    EXPECT_EQ(reports->FWebThread(), nullptr) << "both switches are off";
    ASSERT_EQ(memo.size(), 1u);
    EXPECT_NE(memo[0].find("writing failed"), std::string::npos) << memo[0];
    // Exactly one line also means that closing after a failure adds no empty line, unlike a normal
    // close.
    EXPECT_EQ(LinesIn(log), 1u) << "the first line stays";
}

TEST_F(ReportsWindow, TheConfigurationsSwitchesAndTexts)
{
    Make();
    // The last name matches none of these texts, and SetCaption has to pass over it without harm.
    for (const auto& [name, text] : std::vector<std::pair<std::string, std::string>>{
             {"Station_IDTxt", "12"}, {"LocatorTxt", "JN18"}, {"VilleTxt", "Paris"}, {"DirAntenne", "Sud"},
             {"GainAntenne", "10"}, {"GainPreampli", "20"}, {"Freq1Btn", "ignored"}})
        reports->SetCaption(name, text);
    EXPECT_EQ(reports->Station_IDTxt->text(), "12");
    EXPECT_EQ(reports->LocatorTxt->text(), "JN18");
    EXPECT_EQ(reports->VilleTxt->text(), "Paris");
    EXPECT_EQ(reports->DirAntenne->text(), "Sud");
    EXPECT_EQ(reports->GainAntenne->text(), "10");
    EXPECT_EQ(reports->GainPreampli->text(), "20");

    // web_switch on starts the thread; the last step restarts it and opens the log when saving is asked.
    reports->ApplyWebSwitch(true);
    EXPECT_EQ(reports->WebOnOffBtn->Tag(), 1);
    const app::TWebThread* first = reports->FWebThread();
    ASSERT_NE(first, nullptr);
    // Saving is added while the web switch is already on, so both share the one thread.
    reports->ApplySaveSwitch(true);
    EXPECT_NE(reports->FWebThread(), nullptr);
    EXPECT_TRUE(state.DataLogOpen);
    // Shut-down: saving off without running anything, then the thread stops for good.
    reports->SwitchSaveOffForExit();
    EXPECT_NE(reports->FWebThread(), nullptr);
    reports->StopWebThreadForExit();
    reports->CloseDataLog();
    EXPECT_EQ(reports->FWebThread(), nullptr);
    EXPECT_FALSE(state.DataLogOpen);
    // The web switch was never turned off, so without the final stop this click could start a
    // thread again while the window is closing.
    reports->XMLClick();
    EXPECT_EQ(reports->FWebThread(), nullptr) << "nothing restarts after the shut-down";
}

} // namespace
} // namespace ondrel::testing
