// The transport stream through the libftdi back-end (chosen as the program chooses it, by
// ONDREL_BRIDGE=ftdi) on an emulated FT2232H: how far the program's reads lag the live stream, the
// stream reader thread with a recording, and a board unplugged while it streams.
#include "ft2232h/emulated_bus.h"
#include "stream/reader/reader_fixture.h"

#include "hardware/bridge_devices.h"
#include "sim/library_from_environment.h"
#include "stream/reader/stream_outputs.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace ondrel;
using namespace ondrel::testing;

namespace {

constexpr uint32_t kSourceBlocks = 3000;

// The program's view of a board plugged into the emulated bus.
struct FtdiBoard : ::testing::Test {
    VirtualClock clock;
    ScopedClock installed{clock};
    std::shared_ptr<emu::EmulatedFt2232h> chip;
    std::unique_ptr<d2xx::Library> library;
    std::unique_ptr<hw::BridgeDevices> devices;

    void Plug(uint64_t rate)
    {
        emu::Ft2232hSetup setup;
        setup.bridge.tsByteRate = rate;
        chip = emu::EmulatedBus::instance().plug(setup);
        chip->bridge().channelB().setSource(NumberedStream(0, kSourceBlocks));
        setenv("ONDREL_BRIDGE", "ftdi", 1);
        library = sim::createLibraryFromEnvironment("ondrel");
        devices = std::make_unique<hw::BridgeDevices>(*library, nullptr, nullptr);
        devices->ShowDeviceErrors = false;
        ASSERT_EQ(devices->OpenDeviceB(1), d2xx::status::ok);
        devices->DeviceOpenB = true;
    }

    ~FtdiBoard() override
    {
        devices.reset();
        library.reset();
        emu::EmulatedBus::instance().clear();
    }
};

struct Lag {
    uint32_t worst = 0; // bytes
    uint64_t lost = 0;
    uint64_t read = 0;
};

// The reader's steady state in fast mode: one read of a block after the other. After each, the lag is
// what has reached the chip but not the program: bytes in the chip's buffer and in the back-end's queue.
Lag ReadBlocks(FtdiBoard& board, int blocks)
{
    hw::BridgeDevices& devices = *board.devices;
    sim::ChannelB& chipBuffer = board.chip->receiveBuffer();
    EXPECT_EQ(devices.PurgeRxB(), d2xx::status::ok);
    EXPECT_EQ(devices.SetTimeoutsB(100, 100), d2xx::status::ok);
    const uint64_t takenBefore = chipBuffer.bytesRead();
    const uint64_t lostBefore = chipBuffer.bytesLost();
    Lag lag;
    for (int i = 0; i < blocks; ++i) {
        lag.read += devices.ReadDeviceB(hw::BridgeDevices::TsBlockSize);
        uint32_t onChip = 0;
        chipBuffer.queueStatus(onChip);
        const uint64_t queued = chipBuffer.bytesRead() - takenBefore - lag.read;
        lag.worst = std::max(lag.worst, static_cast<uint32_t>(onChip + queued));
    }
    lag.lost = chipBuffer.bytesLost() - lostBefore;
    return lag;
}

} // namespace

TEST_F(FtdiBoard, StreamLagsLiveByAtMostOneRead)
{
    for (uint64_t rate : {250'000u, 1'000'000u, 4'000'000u}) {
        SCOPED_TRACE(rate);
        Plug(rate);
        const Lag lag = ReadBlocks(*this, 3000);
        EXPECT_EQ(lag.read, 3000u * hw::BridgeDevices::TsBlockSize);
        EXPECT_EQ(lag.lost, 0u);
        EXPECT_LE(lag.worst, uint32_t(hw::BridgeDevices::TsBlockSize));
        devices.reset();
        library.reset();
        emu::EmulatedBus::instance().clear();
    }
}

namespace {

// The stream reader thread with its outputs on the board: recording into a temporary folder, the
// window's side faked.
struct FtdiReader : FtdiBoard {
    receiver::ReceiverState state;
    stream::TsAnalysis analysis;
    TempDir dir;
    FakeGraph graph;
    FakeWindow window;
    FakeSettings settings;
    std::unique_ptr<stream::StreamOutputs> outputs;

    void Start(uint64_t rate)
    {
        Plug(rate);
        state.FastReadMode = true; // as for every symbol rate above 400 kS/s
        state.SymbolRateKs = 1500;
        state.DemodLockMode = 2;
        graph.keep = false;
        outputs = std::make_unique<stream::StreamOutputs>(*devices, state, analysis, window.View(),
                                                          OutputsOptions(settings, dir, graph));
        outputs->SetRecordSwitch(true);
        outputs->imgRecordClick();
        ASSERT_TRUE(outputs->StartGetTSThread());
        outputs->FGetTSThread()->Resume();
    }
    bool Serve(const std::function<bool()>& done) { return ServeUntil(outputs->Mailbox(), done); }
    uint32_t Blocks() const { return uint32_t(state.TsBytesTotal) / kBlock; }

    // The recording's blocks: whole, and each the one after the last.
    void ExpectConsecutiveBlocks(size_t atLeast)
    {
        const std::vector<uint8_t> file = dir.Read(kFirstName);
        EXPECT_EQ(file.size() % kBlock, 0u);
        EXPECT_GE(file.size(), atLeast * kBlock);
        const std::vector<uint32_t> indices = BlockIndices(file.data(), file.size());
        for (size_t i = 1; i < indices.size(); ++i)
            ASSERT_EQ(indices[i], (indices[i - 1] + 1) % kSourceBlocks) << "block " << i;
    }

    ~FtdiReader() override { outputs.reset(); }
};

} // namespace

TEST_F(FtdiReader, RecordsEveryBlockInOrder)
{
    Start(1'000'000);
    ASSERT_TRUE(Serve([&] { return Blocks() >= 400; }));
    ASSERT_TRUE(outputs->StopGetTSThread(false));
    outputs->RecordOnOffBtnDblClick(); // off: the file is closed
    ExpectConsecutiveBlocks(400);      // nothing was lost on the chip while the reader ran
}

TEST_F(FtdiReader, BoardUnpluggedWhileStreaming)
{
    Start(1'000'000);
    ASSERT_TRUE(Serve([&] { return Blocks() >= 20; }));
    chip->unplug();
    ASSERT_TRUE(Serve([&] { return window.lost == 1 && window.recordSwitch.tag == 0; }));
    EXPECT_EQ(window.memo.back(), "Recording stopped.");
    EXPECT_EQ(window.ledRecord.tag, 0);
    EXPECT_FALSE(state.RecordingOn);
    EXPECT_FALSE(state.TsThreadRunning);
    EXPECT_FALSE(outputs->RecordingFile().IsOpen());

    // Ten seconds on, the device was only tried again about once a second, and nothing more was reported.
    // The reader's own waits move the virtual clock, and may run past ten seconds before this thread looks:
    // the retries are counted against the time that really went by.
    chip->resetCounters();
    const int64_t lostAt = clock.nowMicros();
    ASSERT_TRUE(Serve([&] { return clock.nowMicros() > lostAt + 10'000'000; }));
    const uint64_t transfers = chip->counters(1).transfers();
    const int64_t seconds = (clock.nowMicros() - lostAt) / 1'000'000;
    EXPECT_EQ(window.lost, 1);
    EXPECT_LE(transfers, uint64_t(seconds) + 2) << seconds << " s";
    ASSERT_TRUE(outputs->StopGetTSThread(false));
    ExpectConsecutiveBlocks(20);

    // A reader started again finds no device.
    ASSERT_TRUE(outputs->StartGetTSThread());
    outputs->FGetTSThread()->Resume();
    ASSERT_TRUE(Serve([&] { return !window.messages.empty(); }));
    EXPECT_EQ(window.messages.front(), "no more USB device");
    ASSERT_TRUE(outputs->StopGetTSThread(false));
}
