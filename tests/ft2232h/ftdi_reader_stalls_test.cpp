// The stream reader thread with all its outputs on the emulated FT2232H at 8 MB/s, the chip's top FIFO
// rate, held up now and then (a lock held elsewhere, a slow disk: here the graph's hand-over, which
// holds the reader for a while of board time):
// - up to 150 ms at a time, nothing is lost: the bridge's event thread keeps the USB transfers going
//   into the ring, and every block reaches the recording, UDP and the graph whole and in order;
// - held for longer than the ring holds, the loss is counted, said once, and no broken block goes out;
// - the whole program held up (the event thread too) for longer than the queued transfers last: the chip
//   loses bytes; the reader says about how many, and no broken block goes out;
// - while the graph's owner holds the graph, the reader goes on: nothing is lost.
// Board time is virtual: each hold-up is board time that passes while the reader waits, and the chip's
// transfers come back as they would on a board whatever the machine's speed.
#include "ft2232h/emulated_bus.h"
#include "stream/reader/reader_fixture.h"

#include "hardware/bridge_devices.h"
#include "hardware/d2xx/ftdi_library.h"
#include "stream/playback/playback_graph.h"
#include "stream/reader/stream_outputs.h"

#include <gtest/gtest.h>

#include <regex>

using namespace ondrel;
using namespace ondrel::testing;

namespace {

constexpr uint64_t kRate = 8'000'000;
constexpr uint32_t kSourceBlocks = 15'000; // 19.7 MB: no run here goes round it

// The playback graph's stream source as a witness of every batch, which can hold the reader up.
class WitnessGraph final : public stream::GraphFeed {
public:
    std::mutex& Lock() override { return mutex_; }
    stream::SourceCallResult SetBuffer(int32_t) override { return {true, false, false, {}}; }
    stream::SourceCallResult SendData(const uint8_t* data, int32_t length) override
    {
        played.TakeAll(data, size_t(length));
        if (holdUp)
            holdUp();
        return {true, false, false, {}};
    }
    StreamWitness played; // under Lock()
    std::function<void()> holdUp;

private:
    std::mutex mutex_;
};

struct ReaderOnTheChip : ::testing::Test {
    VirtualClock clock;
    ScopedClock installed{clock};
    std::shared_ptr<emu::EmulatedFt2232h> chip;
    std::unique_ptr<d2xx::Library> library;
    std::unique_ptr<hw::BridgeDevices> devices;
    receiver::ReceiverState state;
    stream::TsAnalysis analysis;
    TempDir dir;
    WitnessGraph graph;
    FakeWindow window;
    FakeSettings settings;
    LoopbackReceiver udpIn;
    std::unique_ptr<stream::StreamOutputs> outputs;
    StreamWitness sent;
    int64_t start = 0;
    // What the reader counted before it ended.
    uint64_t lost = 0, dropped = 0, batchesDropped = 0;

    // `playback`: the batches go to the real playback graph instead of the witness.
    void Start(bool playback = false)
    {
        emu::Ft2232hSetup setup;
        setup.bridge.tsByteRate = kRate;
        chip = emu::EmulatedBus::instance().plug(setup);
        chip->bridge().channelB().setSource(NumberedStream(0, kSourceBlocks));
        library = d2xx::createFtdiLibrary();
        devices = std::make_unique<hw::BridgeDevices>(*library, nullptr, nullptr);
        devices->ShowDeviceErrors = false;
        ASSERT_EQ(devices->OpenDeviceB(1), d2xx::status::ok);
        devices->DeviceOpenB = true;
        ASSERT_EQ(devices->SetLatencyTimerB(2), d2xx::status::ok);
        state.FastReadMode = true; // as for every symbol rate above 400 kS/s
        state.SymbolRateKs = 24500;
        state.DemodLockMode = 2;
        state.GraphRunning = true;
        state.Totalbuffers = 10;
        state.UdpOutputOn = true;
        settings.Set("TS_AddrUDP", "127.0.0.1");
        settings.Set("TS_Port", std::to_string(udpIn.Port()));
        stream::StreamOutputsOptions options = OutputsOptions(settings, dir, graph);
        if (playback)
            options.graph = nullptr;
        outputs = std::make_unique<stream::StreamOutputs>(*devices, state, analysis, window.View(), std::move(options));
        outputs->InitTS_UDP();
        ASSERT_TRUE(outputs->TsUdpClient().Connected());
        outputs->SetRecordSwitch(true);
        outputs->imgRecordClick();
        ASSERT_TRUE(outputs->StartGetTSThread());
        start = clock.nowMicros();
        outputs->FGetTSThread()->Resume();
    }

    // Serves the reader's calls and takes the datagrams until `micros` of board time have gone by.
    void RunFor(int64_t micros)
    {
        ASSERT_TRUE(ServeUntil(outputs->Mailbox(), [&] {
            TakeDatagrams();
            return clock.nowMicros() >= start + micros;
        }));
    }

    void TakeDatagrams()
    {
        for (const auto& d : udpIn.Take())
            sent.TakeAll(d.data(), d.size());
    }

    // Ends the reader (keeping its counts) and the recording; what the recording holds.
    StreamWitness Stop()
    {
        stream::TGetTSThread* reader = outputs->FGetTSThread();
        reader->Terminate();
        reader->WaitFor();
        lost = reader->Reader().BytesLost();
        dropped = reader->Reader().BytesDropped();
        batchesDropped = reader->Reader().GraphBatchesDropped();
        EXPECT_TRUE(outputs->StopGetTSThread(false));
        TakeDatagrams();
        outputs->RecordOnOffBtnDblClick(); // off: the file is closed
        StreamWitness recorded;
        const std::vector<uint8_t> file = dir.Read(kFirstName);
        recorded.TakeAll(file.data(), file.size());
        return recorded;
    }

    // Bytes the chip lost, once the event thread has handed back all that is due.
    uint64_t ChipLost()
    {
        emu::EmulatedBus::instance().awaitEventThreads();
        return chip->receiveBuffer().bytesLost();
    }

    // The loss lines the reader said.
    std::vector<std::string> LossLines() const
    {
        std::vector<std::string> lines;
        for (const std::string& line : window.memo)
            if (line.rfind("TS stream:", 0) == 0)
                lines.push_back(line);
        return lines;
    }

    // The reader's hand-over to the graph holds it up for `micros` of board time when `at` has come
    // (`whole`: the event thread is held up as well, as when the whole process is stopped).
    void HoldUpAt(std::vector<int64_t> at, int64_t micros, bool whole = false)
    {
        graph.holdUp = [this, at, micros, whole, next = size_t(0)]() mutable {
            if (next >= at.size() || clock.nowMicros() < start + at[next])
                return;
            ++next;
            emu::EmulatedBus& bus = emu::EmulatedBus::instance();
            if (whole) {
                bus.awaitEventThreads(); // what finished before the program stops was handed back
                bus.freezeEvents(true);
            }
            clock.sleepMicros(micros);
            if (whole)
                bus.freezeEvents(false);
            bus.awaitEventThreads(); // the board as it stands now, however fast that thread ran
        };
    }

    ~ReaderOnTheChip() override
    {
        outputs.reset();
        devices.reset();
        library.reset();
        emu::EmulatedBus::instance().clear();
    }
};

// A number said in a loss line before `what`, or -1.
int64_t NumberBefore(const std::string& line, const std::string& what)
{
    std::smatch m;
    if (!std::regex_search(line, m, std::regex("([0-9]+) " + what)))
        return -1;
    return std::stoll(m[1]);
}

struct HeldUp : ReaderOnTheChip, ::testing::WithParamInterface<int64_t> {};

INSTANTIATE_TEST_SUITE_P(ReaderHeldUp, HeldUp, ::testing::Values(5'000, 20'000, 50'000, 150'000),
                         [](const ::testing::TestParamInfo<int64_t>& held) { return std::to_string(held.param / 1000) + "ms"; });

} // namespace

TEST_P(HeldUp, NothingIsLostAndEveryBlockGoesOutWholeAndInOrder)
{
    HoldUpAt({200'000, 500'000}, GetParam());
    Start();
    RunFor(900'000);
    const StreamWitness recorded = Stop();

    EXPECT_EQ(ChipLost(), 0u);
    EXPECT_EQ(lost, 0u);
    EXPECT_EQ(dropped, 0u);
    EXPECT_TRUE(LossLines().empty());
    EXPECT_TRUE(recorded.Whole());
    EXPECT_EQ(recorded.gaps, 0u);
    EXPECT_GE(recorded.blocks, 0.85 * kRate / kBlock); // what came in 0.9 s, less the reader's start
    std::lock_guard lock(graph.Lock());
    EXPECT_TRUE(graph.played.Whole());
    EXPECT_EQ(graph.played.gaps, 0u);
    EXPECT_EQ(graph.played.blocks, recorded.blocks / 10 * 10);
    EXPECT_EQ(batchesDropped, 0u);
    // Datagrams the system dropped on the way in would be missing, but none is broken or out of order.
    EXPECT_TRUE(sent.Whole());
    EXPECT_GT(sent.blocks, 0u);
}

// What the refresh tick's bytes lamp reads beside the reader's total: the bytes that reached channel B go
// on being counted while the reader is held up (the event thread keeps the transfers going); the reader's
// total stands still.
TEST_F(ReaderOnTheChip, WhileTheReaderIsHeldUpTheBytesStillReachTheChannel)
{
    bool held = false, counted = false;
    uint64_t arrivedBefore = 0, arrivedAfter = 0;
    uint32_t takenBefore = 0, takenAfter = 0;
    graph.holdUp = [&] {
        if (held || clock.nowMicros() < start + 200'000)
            return;
        held = true;
        emu::EmulatedBus& bus = emu::EmulatedBus::instance();
        bus.awaitEventThreads();
        takenBefore = uint32_t(state.TsBytesTotal);
        ASSERT_EQ(devices->StreamBytesArrivedB(arrivedBefore, counted), d2xx::status::ok);
        clock.sleepMicros(300'000);
        bus.awaitEventThreads();
        ASSERT_EQ(devices->StreamBytesArrivedB(arrivedAfter, counted), d2xx::status::ok);
        takenAfter = uint32_t(state.TsBytesTotal);
    };
    Start();
    RunFor(700'000);
    Stop();

    ASSERT_TRUE(held);
    EXPECT_TRUE(counted);
    EXPECT_EQ(takenAfter, takenBefore);
    // 300 ms of the stream, within a transfer or two.
    EXPECT_NEAR(double(arrivedAfter - arrivedBefore), 0.3 * kRate, 2 * 4096.0 + 0.01 * kRate);
    EXPECT_EQ(ChipLost(), 0u);
}

TEST_F(ReaderOnTheChip, HeldUpLongerThanTheRingHoldsTheLossIsCountedAndSaidOnce)
{
    HoldUpAt({200'000}, 1'000'000);
    Start();
    RunFor(1'800'000);
    const StreamWitness recorded = Stop();

    EXPECT_EQ(ChipLost(), 0u) << "the event thread kept the transfers going";
    EXPECT_GT(lost, 3'000'000u);
    const std::vector<std::string> lines = LossLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(NumberBefore(lines[0], "bytes lost \\(the receive queue was full\\)"), int64_t(lost)) << lines[0];
    EXPECT_EQ(NumberBefore(lines[0], "bytes of broken blocks dropped"), dropped ? int64_t(dropped) : -1) << lines[0];
    // No broken block went anywhere; the recording misses exactly what was said.
    EXPECT_TRUE(recorded.Whole());
    EXPECT_EQ(recorded.gaps, 1u);
    EXPECT_EQ(recorded.missing, lost + dropped);
    std::lock_guard lock(graph.Lock());
    EXPECT_TRUE(graph.played.Whole());
    EXPECT_TRUE(sent.Whole());
}

TEST_F(ReaderOnTheChip, TheWholeProgramHeldUpLosesOnTheChipAndSaysAboutHowMuch)
{
    // 400 ms: the queued transfers (2 MiB, 261 ms at 8 MB/s) fill, then the chip's buffer, then it loses.
    HoldUpAt({200'000}, 400'000, true);
    Start();
    RunFor(1'000'000);
    const StreamWitness recorded = Stop();

    const uint64_t onChip = ChipLost();
    EXPECT_GT(onChip, 1'000'000u);
    const std::vector<std::string> lines = LossLines();
    ASSERT_EQ(lines.size(), 1u);
    const int64_t said = NumberBefore(lines[0], "bytes lost on the bridge");
    ASSERT_GT(said, 0) << lines[0];
    // Reckoned from the rate and the time away: within a transfer or two and a per cent.
    EXPECT_NEAR(double(said), double(onChip), 8192 + 0.01 * double(onChip)) << lines[0];
    EXPECT_TRUE(recorded.Whole());
    EXPECT_EQ(recorded.gaps, 1u);
    EXPECT_EQ(recorded.missing, onChip + dropped);
    std::lock_guard lock(graph.Lock());
    EXPECT_TRUE(graph.played.Whole());
    EXPECT_TRUE(sent.Whole());
}

TEST_F(ReaderOnTheChip, WhileTheGraphsOwnerHoldsItTheReaderGoesOn)
{
    // The owner holds the graph (as a programme change does while it moves the graph through its
    // states) for longer than the ring holds: a reader that waited for it would lose the stream.
    Start();
    RunFor(100'000);
    const uint32_t before = uint32_t(state.TsBytesTotal);
    {
        std::lock_guard held(graph.Lock());
        const int64_t heldAt = clock.nowMicros();
        ASSERT_TRUE(ServeUntil(outputs->Mailbox(), [&] {
            TakeDatagrams();
            return clock.nowMicros() >= heldAt + 800'000;
        })) << "the reader hung: board time stood still while the graph's owner held it (a hand-over that waits for the lock)";
        EXPECT_GT(uint32_t(state.TsBytesTotal) - before, 0.7 * kRate);
    }
    RunFor(1'100'000);
    const StreamWitness recorded = Stop();

    EXPECT_EQ(ChipLost(), 0u);
    EXPECT_EQ(lost, 0u);
    EXPECT_TRUE(LossLines().empty());
    EXPECT_TRUE(recorded.Whole());
    EXPECT_EQ(recorded.gaps, 0u);
    EXPECT_GT(batchesDropped, 0u); // what came meanwhile did not wait for the graph
    std::lock_guard lock(graph.Lock());
    EXPECT_TRUE(graph.played.Whole());
}

namespace {

class NoPanel final : public stream::VideoPanel {
public:
    stream::VideoSize ClientSize() const override { return {640, 360}; }
    void PresentFrame(const stream::VideoFrameView&, const stream::VideoRect&) override {}
};

} // namespace

TEST_F(ReaderOnTheChip, AProgrammeChangeUnderTheFullStreamLosesNothing)
{
    // The real playback graph, moved through its states by two programme changes while the reader
    // hands it the stream at 8 MB/s.
    ASSERT_TRUE(stream::InitPlayback({}, nullptr));
    stream::SetGraphMessageSink([](const std::string&) {}); // the numbered stream is no programme
    NoPanel panel;
    std::string error;
    ASSERT_TRUE(stream::CreateDirectShowGraph(&panel, false, false, error, true, "decod H264AAC.grf")) << error;
    stream::Mpeg2DemultiplexerSetNewPids(0x100, 0x101);
    Start(true);
    RunFor(300'000);
    stream::Mpeg2DemultiplexerSetNewPids(0x200, 0x201);
    RunFor(600'000);
    stream::Mpeg2DemultiplexerSetNewPids(0x100, 0x101);
    RunFor(900'000);
    const StreamWitness recorded = Stop();
    const stream::PlaybackCounters played = stream::GetPlaybackCounters();
    stream::FreeDirectShowGraph();
    stream::SetGraphMessageSink(nullptr);

    EXPECT_EQ(ChipLost(), 0u);
    EXPECT_EQ(lost, 0u);
    EXPECT_EQ(dropped, 0u);
    EXPECT_TRUE(LossLines().empty());
    EXPECT_TRUE(recorded.Whole());
    EXPECT_EQ(recorded.gaps, 0u);
    EXPECT_GE(recorded.blocks, 0.85 * kRate / kBlock);
    EXPECT_GT(played.source.bytesQueued + played.source.bytesDropped, 0u); // the graph was fed
    EXPECT_TRUE(sent.Whole());
}
