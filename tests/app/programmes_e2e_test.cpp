// Programme choice and the automatic programme list over the whole path: the simulated board's stream
// channel carries tests/data/two_programmes.ts (no carrier: the test resumes the reader and reports the
// stream as the refresh tick will), the stream reader captures and feeds, the real playback graph
// decodes into the video panel. Real time, every wait bounded.
#include "support/qt_environment.h"

#include "app/programme_list_area.h"
#include "app/programme_selection.h"
#include "app/stream_controls.h"
#include "hardware/bridge_devices.h"
#include "sim/scenario.h"
#include "sim/sim_library.h"
#include "stream/playback/playback_graph.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>

#include <gst/gst.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <thread>

namespace ondrel::testing {
namespace {

using Lines = std::vector<std::string>;

// The registration runs during static initialisation, so the environment is in place before the
// first test starts; GoogleTest owns the object and deletes it.
const auto* const qtEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

constexpr int kWaitMs = 20'000; // a bound, not a pace: every wait ends as soon as its condition holds
constexpr uint64_t kFrames = 25; // one second of pictures

// Runs the event loop (the reader's calls, the analysis timer, the panel's repaints) until `done`.
bool Pump(const std::function<bool()>& done, int timeoutMs = kWaitMs)
{
    QElapsedTimer elapsed;
    elapsed.start();
    while (elapsed.elapsed() < timeoutMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // One last look after the time is up: a condition that came true during the final 5 ms sleep
    // still counts, and a timeout of 0 still checks once.
    return done();
}

// Sends the events straight to the widget, past the window system. sendEvent returns after the
// handlers have run, so a test can check the effect of a click on its next line without pumping.
void Click(QWidget* w)
{
    const QPointF at(w->width() / 2.0, w->height() / 2.0);
    QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
    // A release carries an empty set of held buttons, since by Qt's convention the button that
    // caused it is no longer down.
    QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, {}, {});
    QApplication::sendEvent(w, &press);
    QApplication::sendEvent(w, &release);
}

// The stream area, the programme choice and the programme list over the simulated board's channel B.
class Receiver {
public:
    // Builds from the board upwards: devices, playback, panel, stream controls, programme choice,
    // list. Several callbacks made on the way use `list`, which stays null until the last
    // statement, so nothing before it may cause an analysis line or a switch of the analysis
    // timer. GoogleTest's ASSERT macros cannot be used in a constructor, so a failed check here is
    // recorded and construction goes on.
    Receiver()
    {
        sim::Scenario scenario = sim::defaultScenario();
        scenario.bridges[0].carriers.clear(); // channel B runs free on the file
        // The environment variable ONDREL_TEST_DATA must name the directory that holds the clip.
        scenario.bridges[0].tsFile = std::string(std::getenv("ONDREL_TEST_DATA")) + "/two_programmes.ts";
        scenario.bridges[0].tsByteRate = 60'000; // a little above the stream's own rate
        std::string error;
        library = sim::SimLibrary::create(scenario, error);
        EXPECT_TRUE(library) << error;
        devices = std::make_unique<hw::BridgeDevices>(
            *library, [this](const std::string& m) { Message(m); }, [](const std::string&) {});
        devices->GetFTDeviceCount();
        EXPECT_EQ(devices->OpenDeviceB(1), d2xx::status::ok);

        EXPECT_TRUE(stream::InitPlayback({}, &error)) << error;
        stream::SetGraphMessageSink([this](const std::string& m) { Message(m); });
        panel.resize(230, 530);
        video = new widgets::VideoPanelWidget(&panel, "pnlVideo", QColor(160, 160, 164));
        video->resize(320, 240);
        panel.show(); // pictures are painted only on a shown panel

        app::StreamWindowHooks hooks;
        hooks.memo = [this](const std::string& line) { memo.push_back(line); };
        hooks.message = [this](const std::string& m) { Message(m); };
        hooks.analysisTimer = [this](bool on) { list->SetAnalysisTimer(on); };
        stream::StreamOutputsOptions options;
        options.recording.directory = std::filesystem::temp_directory_path().string();
        // An empty address list and a count of zero replace the machine's own, so what the outputs
        // are told does not depend on the host's network.
        options.localAddresses = [] { return std::vector<std::string>{}; };
        options.stackAddressCount = [] { return 0; };
        controls = std::make_unique<app::StreamControls>(*devices, state, analysis, &panel, hooks, options);

        app::ProgrammeSelectionView view;
        view.memo = [this](const std::string& line) { memo.push_back(line); };
        selection = std::make_unique<app::ProgrammeSelection>(state, analysis, &panel, video, view);
        app::ProgrammeListView listView;
        // No refresh tick updates a lock lamp here, so the view reports a constant 1. The texts
        // are kept out of French because the expected list below is compared word for word.
        listView.viterbiLockTag = [] { return 1; };
        listView.frenchTexts = [] { return false; };
        list = std::make_unique<app::ProgrammeListArea>(state, analysis, *selection, &panel, &panel, listView);
    }
    ~Receiver()
    {
        // The reader is stopped first, while the graph and the list still exist. The list goes
        // before the selection, which it was given by reference.
        controls->Outputs().StopGetTSThread(false);
        list.reset();
        selection.reset(); // frees the graph
        controls.reset();
        // The sink is global and captures this object. It is cleared after the graph is freed, so
        // messages from the teardown are still recorded, and before the mutex and the message list
        // are destroyed.
        stream::SetGraphMessageSink(nullptr);
    }

    // Start-up's programme steps, then the reader, resumed as at the stream lock.
    void StartUp(const std::string& autoPid)
    {
        selection->ResetGraphPids();
        selection->TabloBtnStationCreate();
        selection->StartupSelection();
        selection->StartupGraph();
        // "yes" starts the automatic list, whose end shows as AutoPIDbtn's tag falling to 0; with
        // "no" the tag is 0 from the start.
        list->StartupAutoPid(autoPid);
        state.AnalysisBlockLimit = 150;
        // A failed ASSERT leaves only this function: the caller goes on, with the reader not
        // resumed and the two stream flags below not set.
        ASSERT_TRUE(controls->Outputs().StartGetTSThread());
        controls->Outputs().FGetTSThread()->Resume();
        // Both flags are set on the test's thread before it next runs the event loop, so the
        // analysis timer's first tick finds them set and the reader resumed.
        list->LedGetTSthreadON->SetTag(1);
        state.TsPresent = true;
    }
    Lines Messages()
    {
        // The copy is made under the lock, so the caller can read it while other threads add
        // messages.
        std::lock_guard lock(mutex);
        return messages;
    }
    // Pictures presented and painted, `more` than now.
    bool PlaysOn(uint64_t more)
    {
        // Both counts start at the call, so earlier pictures do not help. With 40 presented and
        // `more` 25, it waits for 65 presented but just one new paint, because Qt may merge
        // several updates into one repaint.
        const uint64_t from = video->FramesPresented();
        const uint64_t painted = video->FramesPainted();
        return Pump([&] { return video->FramesPresented() >= from + more && video->FramesPainted() > painted; });
    }

    // Members are destroyed in reverse order, so the board's library, the state and the analysis
    // outlive the objects built on references to them.
    std::unique_ptr<sim::SimLibrary> library;
    std::unique_ptr<hw::BridgeDevices> devices;
    receiver::ReceiverState state;
    stream::TsAnalysis analysis{[this](const std::string& line) { list->Memo2Add(line); }};
    QWidget panel;
    widgets::VideoPanelWidget* video = nullptr;
    Lines memo;
    std::unique_ptr<app::StreamControls> controls;
    std::unique_ptr<app::ProgrammeSelection> selection;
    std::unique_ptr<app::ProgrammeListArea> list;

private:
    // Shared by the devices, the graph's sink and the stream controls; the lock lets them call it
    // from any thread.
    void Message(const std::string& m)
    {
        std::lock_guard lock(mutex);
        messages.push_back(m);
    }
    std::mutex mutex;
    Lines messages;
};

TEST(ProgrammesOnTheSimulatedStream, TheAutomaticListPlaysProgrammeOneAndProgrammeTwoOnItsButton)
{
    Receiver r;
    r.StartUp("yes");
    ASSERT_EQ(r.selection->LedGraphe->Tag(), 1);
    EXPECT_FALSE(r.selection->VideoDecoderCodectxt->text().isEmpty());
    EXPECT_FALSE(r.selection->AudioDecoderCodectxt->text().isEmpty());

    ASSERT_TRUE(Pump([&] { return r.list->AutoPIDbtn->Tag() == 0; })) << "the list never finished";
    const Lines memo2 = r.list->Memo2Lines();
    const Lines expected = {"number of programs found: 2",
                            "------------------------------",
                            "Program1: Camera One",
                            "Provider : Relay North",
                            "Service Number: 10",
                            "Type of Service : Digital Television Service",
                            "PMt Pid : 4608",
                            "Pcr Pid : 1025",
                            "Video Pid : 1025",
                            "Video Codec : H264",
                            "Audio Pid : 1026",
                            "Audio Codec : AAC",
                            "------------------------------",
                            "Program2: Camera Two",
                            "Provider : Relay South",
                            "Service Number: 20",
                            "Type of Service : Digital Television Service",
                            "PMt Pid : 4609",
                            "Pcr Pid : 1281",
                            "Video Pid : 1281",
                            "Video Codec : Mpeg2",
                            "Audio Pid : 1282",
                            "Audio Codec : MPA"};
    // Ticks may have waited for the tables first.
    ASSERT_GE(memo2.size(), expected.size());
    // The list proper is the last 23 lines. If the memo holds 26, the first three must all be
    // waiting lines; the size check above keeps the iterator from going before the start.
    EXPECT_EQ(Lines(memo2.end() - long(expected.size()), memo2.end()), expected);
    for (auto it = memo2.begin(); it != memo2.end() - long(expected.size()); ++it)
        EXPECT_EQ(*it, "waiting for PAT or PMT ....");

    const auto& buttons = r.selection->ProgramButtons;
    EXPECT_EQ(buttons[0]->Caption(), "Camera One");
    EXPECT_EQ(buttons[1]->Caption(), "Camera Two");
    // Green marks the programme being played, blue the other one found.
    EXPECT_EQ(buttons[0]->EndColor(), widgets::clMoneyGreen);
    EXPECT_EQ(buttons[1]->EndColor(), widgets::clSkyBlue);
    EXPECT_FALSE(r.state.AnalysisCaptureOn);

    // Programme 1 plays in the panel.
    EXPECT_EQ(r.selection->CodecTxt->text(), "VH264 + AAC");
    EXPECT_EQ(r.selection->ProgramRcvTxt->text(), "Camera One");
    EXPECT_TRUE(r.state.GraphRunning);
    EXPECT_TRUE(r.PlaysOn(kFrames)) << r.video->FramesPresented() << " pictures";
    // Taken after PlaysOn has seen new pictures, so there is a frame to return.
    const std::optional<stream::VideoFrame> picture = stream::GetVideoSnapshot();
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 320);
    EXPECT_EQ(picture->height, 240);

    // Programme 2 on its button.
    Click(buttons[1]);
    EXPECT_EQ(r.selection->CodecTxt->text(), "VMpeg2 + MPA");
    EXPECT_EQ(r.selection->ProgramRcvTxt->text(), "Camera Two");
    // PIDs are shown padded to five digits, 1281 as "01281", the same form the configuration's
    // table uses in the next test.
    EXPECT_EQ(r.selection->mskVideoPid->text(), "01281");
    EXPECT_TRUE(r.PlaysOn(kFrames)) << r.video->FramesPresented() << " pictures";
    // The streamed front() is evaluated only when the check fails, that is, when there is a first
    // message to show.
    EXPECT_TRUE(r.Messages().empty()) << r.Messages().front();
    EXPECT_TRUE(r.memo.empty()) << r.memo.front();
}

TEST(ProgrammesOnTheSimulatedStream, APidsProgrammeFromTheConfigurationPlaysAfterAFailedBuild)
{
    Receiver r;
    // The table is filled before StartUp, whose programme steps put the entry on the first button.
    // The caption is the part before the '@', here "Manual".
    r.state.IniProgramCount = 1;
    r.state.IniProgramTable[0] = {"Manual@Relay South", "01281", "01282", "Mpeg2", "MPA"};

    // The stream source cannot be made: the start graph fails.
    GstRegistry* registry = gst_registry_get();
    GstPluginFeature* source = gst_registry_lookup_feature(registry, "usrcsrc");
    ASSERT_NE(source, nullptr);
    // The lookup returned a reference of its own, which keeps the feature alive while it is out of
    // the registry, so the same object can be put back.
    gst_registry_remove_feature(registry, source);
    r.StartUp("no");
    // The registry serves the whole process, so the source must be back before the click below
    // rebuilds the graph. A failed check inside StartUp still returns here, and the feature is
    // restored either way.
    gst_registry_add_feature(registry, source); // takes the reference back
    // The failed build does not end the start-up: the reader is already running, and the click has
    // only the graph left to make.
    EXPECT_EQ(r.selection->LedGraphe->Tag(), 0);
    EXPECT_EQ(r.memo, Lines{"DirectShow error"});
    EXPECT_EQ(r.Messages(), Lines{"Could not use the Universal Source filter."});
    EXPECT_EQ(r.list->AutoPIDbtn->Tag(), 0);

    // The configuration's programme rebuilds the graph and plays.
    ASSERT_EQ(r.selection->ProgramButtons[0]->Caption(), "Manual");
    Click(r.selection->ProgramButtons[0]);
    // The rebuild happens inside the click's handler, so the lamp can be checked at once.
    EXPECT_EQ(r.selection->LedGraphe->Tag(), 1);
    // A programme from the configuration shows "init" as its provider, not the "Relay South" of
    // its table entry.
    EXPECT_EQ(r.selection->ProviderTxt->text(), "init");
    EXPECT_TRUE(r.PlaysOn(kFrames)) << r.video->FramesPresented() << " pictures";
    // Still the single line from the failed start: the successful rebuild adds nothing to the
    // memo.
    EXPECT_EQ(r.memo, Lines{"DirectShow error"});
}

} // namespace
} // namespace ondrel::testing
