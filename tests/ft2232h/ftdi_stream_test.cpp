// The transport stream through the libftdi back-end (chosen as the program chooses it, by
// ONDREL_BRIDGE=ftdi) on an emulated FT2232H: how far the program's reads lag the live stream, the
// stream byte for byte through a busy spell of the reading thread, queued transfers in flight when the
// channel is purged, closed or unplugged, the stream reader thread with a recording, and a board
// unplugged while it streams.
#include "ft2232h/emulated_bus.h"
#include "stream/reader/reader_fixture.h"

#include "hardware/bridge_devices.h"
#include "hardware/d2xx/ftdi_async_receive_queue.h"
#include "hardware/d2xx/ftdi_library.h"
#include "hardware/d2xx/ftdi_packets.h"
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

    void Plug(uint64_t rate, d2xx::StreamReads reads = d2xx::StreamReads::asynchronous)
    {
        emu::Ft2232hSetup setup;
        setup.bridge.tsByteRate = rate;
        chip = emu::EmulatedBus::instance().plug(setup);
        chip->bridge().channelB().setSource(NumberedStream(0, kSourceBlocks));
        setenv("ONDREL_BRIDGE", "ftdi", 1);
        if (reads == d2xx::StreamReads::asynchronous)
            library = sim::createLibraryFromEnvironment("ondrel");
        else
            library = d2xx::createFtdiLibrary(reads);
        devices = std::make_unique<hw::BridgeDevices>(*library, nullptr, nullptr);
        devices->ShowDeviceErrors = false;
        ASSERT_EQ(devices->OpenDeviceB(1), d2xx::status::ok);
        devices->DeviceOpenB = true;
    }

    void Unplug()
    {
        devices.reset();
        library.reset();
        emu::EmulatedBus::instance().clear();
    }

    ~FtdiBoard() override { Unplug(); }
};

const char* NameOf(d2xx::StreamReads reads)
{
    return reads == d2xx::StreamReads::asynchronous ? "queued transfers" : "one read at a time";
}

// What the program reads after a purge, compared byte for byte with the stream the chip was fed.
struct StreamCheck {
    std::vector<uint8_t> source = NumberedStream(0, kSourceBlocks);
    size_t next = 0; // offset in the source of the next byte the program should read
    uint64_t checked = 0;
    bool exact = true;

    void StartAt(size_t offset) { next = offset; }
    void Take(const uint8_t* bytes, uint32_t n)
    {
        for (uint32_t i = 0; i < n && exact; ++i) {
            exact = bytes[i] == source[next];
            next = (next + 1) % source.size();
        }
        checked += n;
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

TEST_F(FtdiBoard, StreamLagsLiveByAtMostOneWait)
{
    // One read at a time lags by at most the read. Queued transfers: a read that waits sleeps at least
    // 2 ms, so the program lags by at most what came meanwhile, or one transfer, and the transfer and the
    // packet the chip is filling.
    const uint32_t oneTransfer = uint32_t(d2xx::payloadOfPackets(d2xx::AsyncReceiveQueue::defaultTransferBytes / 512, 512));
    for (const d2xx::StreamReads reads : {d2xx::StreamReads::synchronous, d2xx::StreamReads::asynchronous})
    for (uint64_t rate : {250'000u, 1'000'000u, 4'000'000u}) {
        SCOPED_TRACE(rate);
        SCOPED_TRACE(NameOf(reads));
        Plug(rate, reads);
        const Lag lag = ReadBlocks(*this, 3000);
        EXPECT_EQ(lag.read, 3000u * hw::BridgeDevices::TsBlockSize);
        EXPECT_EQ(lag.lost, 0u);
        const uint32_t oneWait = uint32_t(rate * d2xx::streamWaitMicros / 1'000'000);
        EXPECT_LE(lag.worst, reads == d2xx::StreamReads::synchronous ? uint32_t(hw::BridgeDevices::TsBlockSize)
                                                                    : std::max(oneWait, oneTransfer) + oneTransfer + 510);
        Unplug();
    }
}

TEST_F(FtdiBoard, QueuedTransfersCarryTheStreamExactlyThroughABusySpell)
{
    // 8 MB/s, the chip's top FIFO rate; the reading thread is away for 5 ms every half second of board
    // time. The chip's 4 KiB buffer is full within half a millisecond: only transfers queued while the
    // thread is away save the stream. One read at a time loses it (the fault the queue is there for).
    for (const auto reads : {d2xx::StreamReads::asynchronous, d2xx::StreamReads::synchronous}) {
        SCOPED_TRACE(NameOf(reads));
        Plug(8'000'000, reads);
        ASSERT_EQ(devices->PurgeRxB(), d2xx::status::ok);
        ASSERT_EQ(devices->SetTimeoutsB(100, 100), d2xx::status::ok);
        StreamCheck check;
        check.StartAt(chip->bridge().channelB().nextSourceOffset()); // the chip's buffer is empty
        const uint64_t lostBefore = chip->receiveBuffer().bytesLost();
        const int64_t start = clock.nowMicros();
        int64_t nextSpell = start + 500'000;
        while (clock.nowMicros() < start + 1'600'000) {
            const uint32_t got = devices->ReadDeviceB(hw::BridgeDevices::TsBlockSize);
            ASSERT_EQ(got, uint32_t(hw::BridgeDevices::TsBlockSize));
            check.Take(devices->ReadBufferB.data(), got);
            if (clock.nowMicros() >= nextSpell) {
                clock.sleepMicros(5'000);
                nextSpell += 500'000;
            }
        }
        const uint64_t lost = chip->receiveBuffer().bytesLost() - lostBefore;
        if (reads == d2xx::StreamReads::asynchronous) {
            EXPECT_EQ(lost, 0u);
            EXPECT_TRUE(check.exact) << "after " << check.checked << " bytes";
            EXPECT_GE(check.checked, 8'000'000u * 3 / 2);
        } else {
            EXPECT_GT(lost, 0u);
            EXPECT_FALSE(check.exact);
        }
        Unplug();
    }
}

TEST_F(FtdiBoard, QueuedTransfersInFlightArePurgedClosedOrFailWithTheBoard)
{
    enum class Event { Purge, Close, Unplug };
    for (const Event event : {Event::Purge, Event::Close, Event::Unplug}) {
        SCOPED_TRACE(int(event));
        Plug(4'000'000);
        const d2xx::Handle b = devices->DeviceHandleB;
        ASSERT_EQ(devices->PurgeRxB(), d2xx::status::ok);
        ASSERT_EQ(devices->SetTimeoutsB(100, 100), d2xx::status::ok);
        for (int i = 0; i < 20; ++i)
            ASSERT_EQ(devices->ReadDeviceB(hw::BridgeDevices::TsBlockSize), uint32_t(hw::BridgeDevices::TsBlockSize));
        ASSERT_GT(chip->pendingTransfers(1), 1u);
        emu::EmulatedBus& bus = emu::EmulatedBus::instance();
        uint32_t bytes = 0, got = 0;
        switch (event) {
        case Event::Purge: {
            clock.sleepMicros(3'000); // finished transfers wait to be handled
            ASSERT_EQ(devices->PurgeRxB(), d2xx::status::ok);
            EXPECT_EQ(chip->pendingTransfers(1), 0u);
            EXPECT_EQ(bus.transfersInFlight(), 0u);
            // Nothing from before the purge is read after it: the stream goes on from the chip's next byte.
            StreamCheck check;
            check.StartAt(chip->bridge().channelB().nextSourceOffset()); // the chip's buffer is empty
            ASSERT_EQ(library->queueStatus(b, bytes), d2xx::status::ok);
            EXPECT_EQ(bytes, 0u);
            for (int i = 0; i < 100; ++i) {
                ASSERT_EQ(library->read(b, devices->ReadBufferB.data(), hw::BridgeDevices::TsBlockSize, got), d2xx::status::ok);
                check.Take(devices->ReadBufferB.data(), got);
            }
            EXPECT_TRUE(check.exact);
            EXPECT_EQ(check.checked, 100u * hw::BridgeDevices::TsBlockSize);
            break;
        }
        case Event::Close:
            EXPECT_EQ(devices->CloseDeviceB(), d2xx::status::ok);
            devices->DeviceOpenB = false;
            EXPECT_EQ(chip->pendingTransfers(1), 0u);
            EXPECT_EQ(bus.transfersInFlight(), 0u);
            break;
        case Event::Unplug:
            chip->unplug();
            // The same status as a synchronous read gets from a board that has gone, at every call.
            EXPECT_EQ(library->queueStatus(b, bytes), d2xx::status::ioError);
            EXPECT_EQ(bus.transfersInFlight(), 0u);
            chip->resetCounters();
            // What arrived before is still read; then the reads fail too.
            for (int i = 0; i < 200 && library->read(b, devices->ReadBufferB.data(), hw::BridgeDevices::TsBlockSize, got) == d2xx::status::ok; ++i)
                EXPECT_EQ(got, uint32_t(hw::BridgeDevices::TsBlockSize));
            EXPECT_EQ(library->read(b, devices->ReadBufferB.data(), hw::BridgeDevices::TsBlockSize, got), d2xx::status::ioError);
            EXPECT_EQ(library->queueStatus(b, bytes), d2xx::status::ioError);
            EXPECT_EQ(chip->counters(1).bulkIn, 0u); // nothing is queued on a board that has gone
            EXPECT_EQ(library->purge(b, d2xx::purgeRx), d2xx::status::ioError);
            EXPECT_EQ(library->close(b), d2xx::status::ok);
            devices->DeviceOpenB = false;
            break;
        }
        Unplug();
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
