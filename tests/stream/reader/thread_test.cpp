// The reader thread with its main-thread side on the simulated stream channel: created paused, pause,
// resume and end from the main thread, whatever the reader is doing; recording and UDP through the
// thread; a device that goes away. Runs under the thread sanitizer too.
#include "stream/reader/reader_fixture.h"

#include "sim/sim_library.h"
#include "sim/board.h"

#include <algorithm>
#include <chrono>
#include <random>
#include <thread>

using namespace ondrel;
using namespace ondrel::testing;

namespace {

// The number of different blocks in the simulated source. The recording test takes its block index
// modulo this number, so block 3000 is expected to equal block 0 again.
constexpr uint32_t kSourceBlocks = 3000;

// Runs the real reader thread against a simulated device while the test's thread plays the main
// thread. The reader hands calls to the main thread through the outputs' Mailbox and waits for
// them, so the test has to serve that mailbox, by Serve, by Drain or within a start or stop, for
// the reader to get on. Results are read from window, state and the recorded file. The outputs are
// declared last and so end first, before the devices, state and window that the reader uses.
struct ThreadRig : ::testing::Test {
    VirtualClock clock;
    ScopedClock installed{clock};
    std::unique_ptr<d2xx::Library> library;
    // Not owning: it points into the object that library holds. After Build has been given a
    // different library, Channel() must not be called any more.
    sim::SimLibrary* sim = nullptr;
    std::unique_ptr<hw::BridgeDevices> devices;
    receiver::ReceiverState state;
    stream::TsAnalysis analysis;
    TempDir dir;
    FakeGraph graph;
    FakeWindow window;
    FakeSettings settings;
    std::unique_ptr<stream::StreamOutputs> outputs;

    void SetUp() override
    {
        std::string error;
        auto simulated = sim::SimLibrary::create(sim::defaultScenario(), error);
        ASSERT_TRUE(simulated) << error;
        // Taken before the pointer is moved into Build; moving a unique_ptr leaves the object
        // where it is, so the address stays good.
        sim = simulated.get();
        Channel().setByteRate(0);
        // The 100 zero bytes in front put the first block off the start of the data, so the reader
        // has to find where blocks begin.
        Channel().setSource(Concat({std::vector<uint8_t>(100, 0x00), NumberedStream(0, kSourceBlocks)}));
        Build(std::move(simulated));
    }

    void Build(std::unique_ptr<d2xx::Library> lib)
    {
        // First of all, because a reader that still runs uses the devices replaced below.
        outputs.reset();
        library = std::move(lib);
        devices = std::make_unique<hw::BridgeDevices>(*library, nullptr, nullptr);
        ASSERT_EQ(devices->OpenDeviceB(1), d2xx::status::ok);
        devices->DeviceOpenB = true;
        state.FastReadMode = true;
        // Well under the 27,500 kS/s at which DVB-S2 stops being forwarded, so the UDP tests get
        // their blocks.
        state.SymbolRateKs = 1500;
        state.DemodLockMode = 2;
        graph.keep = false;
        outputs = std::make_unique<stream::StreamOutputs>(*devices, state, analysis, window.View(),
                                                          OutputsOptions(settings, dir, graph));
    }

    sim::ChannelB& Channel() { return sim->board().bridge(0).channelB(); }
    // Ask again each time and do not keep the pointer: it is null after a stop, and a new start
    // puts another reader in its place.
    stream::TGetTSThread* Reader() { return outputs->FGetTSThread(); }
    // Runs the reader's calls on this thread until done() holds. Waiting for the reader in another
    // way could hang, as the reader may itself be waiting for one of these calls.
    bool Serve(const std::function<bool()>& done) { return ServeUntil(outputs->Mailbox(), done); }
    // Whole blocks only: the division drops the bytes of an unfinished one.
    uint32_t Blocks() const { return uint32_t(state.TsBytesTotal) / kBlock; }

    // Waits, without serving, until the reader waits for a call onto the main thread.
    bool WaitForACall()
    {
        // Real time, as the bound is for a thread that has to be scheduled; virtual time says
        // nothing about that.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (outputs->Mailbox().Pending() == 0)
            if (std::chrono::steady_clock::now() > giveUp)
                return false;
        return true;
    }

    // A new reader is created paused, so it takes the Resume to make it read.
    void StartRunning()
    {
        ASSERT_TRUE(outputs->StartGetTSThread());
        ASSERT_NE(Reader(), nullptr);
        Reader()->Resume();
    }
};

} // namespace

// A reader ended before its first Resume leaves no trace: no byte read, and not even the timer
// call that a reader which has run makes at its end.
TEST_F(ThreadRig, ANewReaderIsPausedAndRunsNothingBeforeItsFirstResume)
{
    ASSERT_TRUE(outputs->StartGetTSThread());
    ASSERT_TRUE(Serve([&] { return Reader()->Parked(); }));
    EXPECT_TRUE(Reader()->Suspended());
    EXPECT_FALSE(state.TsThreadRunning);
    EXPECT_EQ(Channel().bytesRead(), 0u);

    ASSERT_TRUE(outputs->StopGetTSThread(false));
    EXPECT_EQ(Reader(), nullptr);
    EXPECT_EQ(Channel().bytesRead(), 0u);
    EXPECT_TRUE(window.timer.empty()); // the loop never ran
    EXPECT_TRUE(devices->ShowDeviceErrors);
}

TEST_F(ThreadRig, APausedReaderKeepsItsTotalsAndTouchesNothing)
{
    StartRunning();
    ASSERT_TRUE(Serve([&] { return Blocks() >= 20; }));
    EXPECT_TRUE(state.TsThreadRunning);
    Reader()->Suspend();
    // Suspend only asks for the pause. The reader may still be in the middle of a block until
    // Parked() confirms it, so the counters are read after this wait.
    ASSERT_TRUE(Serve([&] { return Reader()->Parked(); }));
    const uint64_t read = Channel().bytesRead();
    const uint32_t total = state.TsBytesTotal;
    // A real pause, giving a reader that was not stopped the chance to move the counters.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(Channel().bytesRead(), read);
    EXPECT_EQ(uint32_t(state.TsBytesTotal), total);

    Reader()->Resume();
    // Measured from the old total: a reader that started counting from zero again would not
    // satisfy this as soon as it resumed.
    ASSERT_TRUE(Serve([&] { return uint32_t(state.TsBytesTotal) > total + 10 * kBlock; }));
    ASSERT_TRUE(outputs->StopGetTSThread(false));
    EXPECT_FALSE(state.TsThreadRunning);
    // The single false comes from the end of the loop; pausing and resuming do not touch the
    // timer.
    EXPECT_EQ(window.timer, std::vector<bool>{false});
}

TEST_F(ThreadRig, ARecordingThroughTheThreadHoldsEveryBlockRead)
{
    // The switch is set before the reader starts, so that the very first block is recorded. The
    // size check at the end relies on that.
    outputs->SetRecordSwitch(true);
    outputs->imgRecordClick();
    EXPECT_EQ(window.memo.back(), "Recording ready to start  ");
    EXPECT_EQ(window.ledRecord.tag, 1);
    StartRunning();
    ASSERT_TRUE(Serve([&] { return Blocks() >= 40; }));
    // Paused before the recording is switched off: blocks read after the file was closed would
    // still count in TsBytesTotal, and the sizes would differ.
    Reader()->Suspend();
    ASSERT_TRUE(Serve([&] { return Reader()->Parked(); }));
    outputs->RecordOnOffBtnDblClick(); // off
    EXPECT_EQ(window.recordSwitch.tag, 0);
    EXPECT_EQ(window.ledRecord.tag, 0);
    EXPECT_EQ(window.memo.back(), "Recording stopped.");
    EXPECT_FALSE(outputs->RecordingFile().IsOpen());

    const std::vector<uint8_t> file = dir.Read(kFirstName);
    ASSERT_EQ(file.size(), size_t(uint32_t(state.TsBytesTotal)));
    for (size_t at = 0, i = 0; at < file.size(); at += kBlock, ++i)
        ASSERT_TRUE(std::equal(file.begin() + long(at), file.begin() + long(at + kBlock),
                               NumberedBlock(uint32_t(i % kSourceBlocks)).begin()))
            << "block " << i;
    ASSERT_TRUE(outputs->StopGetTSThread(false));
}

TEST_F(ThreadRig, UdpReceivesExactlyTheBlocksInOrder)
{
    auto scripted = std::make_unique<ScriptedLibrary>();
    // A script that ends, unlike the simulated source of the other tests: after 40 blocks nothing
    // follows, so the wait for exactly 40 cannot be overrun.
    scripted->Script(Concat({std::vector<uint8_t>(300, 0x00), NumberedStream(0, 40)}));
    scripted->queueFollowsScript = true;
    Build(std::move(scripted));
    LoopbackReceiver receiver;
    settings.Set("TS_AddrUDP", "127.0.0.1");
    settings.Set("TS_Port", std::to_string(receiver.Port()));
    outputs->InitTS_UDP();
    EXPECT_EQ(window.ledUdp.tag, 1);
    outputs->UDPswitch();
    EXPECT_EQ(window.udpSwitch.tag, 1);
    EXPECT_TRUE(state.UdpOutputOn);

    StartRunning();
    ASSERT_TRUE(Serve([&] { return Blocks() == 40; }));
    // The reader is ended before the receiver is emptied, so that the datagram of the last counted
    // block has left too.
    ASSERT_TRUE(outputs->StopGetTSThread(false));
    const auto datagrams = receiver.Take();
    ASSERT_EQ(datagrams.size(), 40u);
    for (uint32_t i = 0; i < 40; ++i) {
        ASSERT_EQ(datagrams[i].size(), size_t(kBlock));
        EXPECT_EQ(datagrams[i], NumberedBlock(i));
    }
}

// Datagrams the system refuses reach the window as one log line with the reason, and the UDP lamp goes
// off: nothing leaves.
TEST_F(ThreadRig, RefusedDatagramsAreLoggedOnceAndTheLampGoesOff)
{
    LoopbackReceiver receiver;
    settings.Set("TS_AddrUDP", "127.0.0.1");
    settings.Set("TS_Port", std::to_string(receiver.Port()));
    outputs->InitTS_UDP();
    ASSERT_EQ(window.ledUdp.tag, 1);
    std::string error;
    // Reconnects the sender directly, because a TS_Port of 0 would be turned into 1234 by the
    // set-up. The lamp was lit by InitTS_UDP just before, so its going dark is the reader's doing.
    ASSERT_TRUE(outputs->TsUdpClient().Connect("127.0.0.1", 0, "127.0.0.1", error)) << error; // refused
    outputs->UDPswitch();
    const std::string line = "UDP output: datagrams to 127.0.0.1:0 refused (Invalid argument), nothing leaves";
    const auto told = [&] { return std::count(window.memo.begin(), window.memo.end(), line); };

    StartRunning();
    // Going on to 200 blocks after the line has appeared gives a repeated line time to show up.
    ASSERT_TRUE(Serve([&] { return told() == 1 && Blocks() >= 200; }));
    ASSERT_TRUE(outputs->StopGetTSThread(false));
    EXPECT_EQ(told(), 1);
    EXPECT_EQ(window.ledUdp.tag, 0);
    // Each refused datagram is counted although only the first is logged.
    EXPECT_GE(outputs->TsUdpClient().Refused(), 200u);
    EXPECT_EQ(outputs->TsUdpClient().Sent(), 0u);
    EXPECT_TRUE(receiver.Take().empty());
}

namespace {

struct ControlCase {
    const char* name;
    std::function<void(ThreadRig&)> act; // with the reader waiting for a call onto the main thread
};

// Each entry is one way to control the reader while it is stuck in a call, and each has to leave
// no running reader behind. An operation that waited for the reader without serving its call would
// never return.
std::vector<ControlCase> ControlCases()
{
    return {
        {"terminate", [](ThreadRig& r) { EXPECT_TRUE(r.outputs->StopGetTSThread(false)); }},
        {"pause, then terminate",
         [](ThreadRig& r) {
             r.Reader()->Suspend();
             EXPECT_TRUE(r.outputs->StopGetTSThread(false));
         }},
        {"exit button",
         [](ThreadRig& r) {
             r.Reader()->Suspend();
             EXPECT_TRUE(r.outputs->StopGetTSThread(true));
         }},
        {"pause, resume, pause, then replace",
         [](ThreadRig& r) {
             r.Reader()->Suspend();
             r.Reader()->Resume();
             r.Reader()->Suspend();
             // Replacing ends the old reader and puts a paused one in its place, which then has to
             // be stopped as well.
             EXPECT_TRUE(r.outputs->StartGetTSThread());
             EXPECT_TRUE(r.Reader()->Suspended());
             EXPECT_TRUE(r.outputs->StopGetTSThread(false));
         }},
        {"pause, serve until parked, resume, terminate",
         [](ThreadRig& r) {
             r.Reader()->Suspend();
             EXPECT_TRUE(r.Serve([&] { return r.Reader()->Parked(); }));
             r.Reader()->Resume();
             // Told to end beforehand, so the stop has to cope with a reader that may already be
             // finishing.
             r.Reader()->Terminate();
             EXPECT_TRUE(r.outputs->StopGetTSThread(false));
         }},
        {"the outputs go away", [](ThreadRig& r) { r.outputs.reset(); }},
    };
}

} // namespace

TEST_F(ThreadRig, PauseResumeAndEndDuringACallOntoTheMainThreadAlwaysEnd)
{
    for (const ControlCase& c : ControlCases()) {
        SCOPED_TRACE(c.name);
        // A case that dropped the outputs leaves none for a case after it. Handing back the same
        // library object keeps sim pointing at a live simulator.
        if (!outputs)
            Build(std::move(library));
        // Emptied so that each case has a first captured block again, and with it the timer
        // request that WaitForACall waits for.
        analysis.InitAnalyseBuffer();
        state.AnalysisCaptureOn = true;
        state.AnalysisBlockLimit = 9000;
        window.timer.clear();
        StartRunning();
        ASSERT_TRUE(WaitForACall()); // the first captured block asks for the analysis timer
        c.act(*this);
        if (outputs) {
            EXPECT_EQ(Reader(), nullptr);
            EXPECT_FALSE(state.TsThreadRunning);
            // The call that was pending is still carried out and then the loop's end turns the
            // timer off. In the replacing case the second reader never runs, so it adds nothing.
            EXPECT_EQ(window.timer, (std::vector<bool>{true, false}));
        }
    }
}

TEST_F(ThreadRig, ControlAtRandomMomentsAlwaysEnds)
{
    // The reader keeps asking the main thread for the analysis timer (the capture buffer is emptied
    // again and again) while the main thread pauses, resumes, serves or not, and finally ends it.
    std::mt19937 random(14);
    state.AnalysisCaptureOn = true;
    state.AnalysisBlockLimit = 3;
    for (int round = 0; round < 40; ++round) {
        StartRunning();
        for (int step = 0; step < 30; ++step) {
            // Values 0 to 4 act and 5 does nothing, so the reader sometimes gets a step
            // undisturbed.
            switch (random() % 6) {
            case 0: Reader()->Suspend(); break;
            case 1: Reader()->Resume(); break;
            case 2: outputs->Mailbox().Drain(); break;
            case 3: analysis.InitAnalyseBuffer(); break;
            case 4: std::this_thread::sleep_for(std::chrono::microseconds(random() % 300)); break;
            default: break;
            }
        }
        // Every third round ends a reader that was just told to pause, and the stop alternates its
        // argument, so six rounds cover all four combinations: round 0 pauses and passes true,
        // round 3 pauses and passes false.
        if (round % 3 == 0)
            Reader()->Suspend();
        ASSERT_TRUE(outputs->StopGetTSThread(round % 2 == 0));
        EXPECT_EQ(Reader(), nullptr);
        EXPECT_FALSE(state.TsThreadRunning);
    }
}

TEST_F(ThreadRig, ADeviceThatGoesAwayIsReportedOnceAndEndsTheRecording)
{
    outputs->SetRecordSwitch(true);
    outputs->imgRecordClick();
    StartRunning();
    ASSERT_TRUE(Serve([&] { return Blocks() >= 10; }));
    Channel().unplug();
    // Both are awaited, as the report of the loss and the end of the recording may arrive in
    // separate calls.
    ASSERT_TRUE(Serve([&] { return window.lost == 1 && window.recordSwitch.tag == 0; }));
    EXPECT_EQ(window.ledRecord.tag, 0);
    EXPECT_EQ(window.memo.back(), "Recording stopped.");
    EXPECT_FALSE(state.RecordingOn);
    EXPECT_FALSE(state.TsThreadRunning);

    // Ten seconds later nothing more has reached the main thread.
    const int64_t lostAt = clock.nowMicros();
    ASSERT_TRUE(Serve([&] { return clock.nowMicros() > lostAt + 10'000'000; }));
    EXPECT_EQ(window.lost, 1);
    EXPECT_EQ(window.timer, std::vector<bool>{false});
    ASSERT_TRUE(outputs->StopGetTSThread(false));
    // The first false came with the loss of the device; stopping the thread adds the second.
    EXPECT_EQ(window.timer, (std::vector<bool>{false, false}));
    const std::vector<uint8_t> file = dir.Read(kFirstName);
    // The loss may strike in the middle of a block, but the file holds whole blocks only.
    EXPECT_EQ(file.size() % kBlock, 0u);
    EXPECT_GE(file.size(), 10u * kBlock);
}

TEST_F(ThreadRig, WaitsForTheReaderEndOnItsAcknowledgementOrAtTheirBound)
{
    int64_t before = clock.nowMicros();
    ASSERT_TRUE(outputs->StartGetTSThread());
    EXPECT_EQ(clock.nowMicros(), before) << "no earlier reader to wait for";
    ASSERT_TRUE(Serve([&] { return Reader()->Parked(); }));

    // Read afresh, because virtual time may have moved while the reader was being served.
    before = clock.nowMicros();
    const EventWaitResult parked = Reader()->AwaitParked(500'000);
    EXPECT_TRUE(parked.happened);
    EXPECT_EQ(clock.nowMicros(), before) << "already parked: no time passes";

    before = clock.nowMicros();
    // Nothing can fulfil this wait, so it lasts to its bound: exactly 500,000 microseconds of
    // virtual time, with no real half second spent.
    const EventWaitResult running = Reader()->AwaitRunning(500'000); // never resumed
    EXPECT_FALSE(running.happened);
    EXPECT_EQ(clock.nowMicros() - before, 500'000);

    ASSERT_TRUE(outputs->StopGetTSThread(false));
}

TEST_F(ThreadRig, StartingAgainReplacesTheReaderAndServesItsLastCall)
{
    StartRunning();
    ASSERT_TRUE(Serve([&] { return Blocks() > 0; }));
    // Started over a running reader: the old one is told to end and its last call is served while
    // this call waits for it, and only then does the new, paused one take its place.
    ASSERT_TRUE(outputs->StartGetTSThread());
    ASSERT_NE(Reader(), nullptr);
    EXPECT_TRUE(Reader()->Suspended());
    EXPECT_FALSE(Reader()->Terminated());
    EXPECT_FALSE(state.TsThreadRunning);
    EXPECT_EQ(window.timer, std::vector<bool>{false}); // the old reader's end
    ASSERT_TRUE(outputs->StopGetTSThread(false));
}

TEST_F(ThreadRig, AFailedWaitEndsTheControlOperationThere)
{
    clock.setPrecise(false); // only a millisecond tick: the 500 ms waits report failure
    EXPECT_FALSE(outputs->StartGetTSThread());
    EXPECT_EQ(Reader(), nullptr);

    // A reader can be started only with the precise clock, so it is turned on just for that and
    // off again for the waits under test.
    clock.setPrecise(true);
    StartRunning();
    clock.setPrecise(false);
    EXPECT_FALSE(outputs->StartGetTSThread()); // told to end, not waited for
    ASSERT_NE(Reader(), nullptr);
    // The reader is kept although it was told to end, because nobody has waited for its thread
    // yet; the stop at the end of the test still needs it.
    EXPECT_TRUE(Reader()->Terminated());
    EXPECT_FALSE(outputs->StopGetTSThread(true)); // the exit button stops at the failed wait
    ASSERT_NE(Reader(), nullptr);
    EXPECT_TRUE(outputs->StopGetTSThread(false)); // the window's destruction waits all the same
    EXPECT_EQ(Reader(), nullptr);
}
