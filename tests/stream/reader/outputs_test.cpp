// The read loop and the four outputs of each block: capture, recording, UDP and graph batches.
#include "stream/reader/reader_fixture.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numeric>

using namespace ondrel;
using namespace ondrel::testing;

namespace {

std::vector<uint32_t> Range(uint32_t first, uint32_t count)
{
    std::vector<uint32_t> v(count);
    std::iota(v.begin(), v.end(), first);
    return v;
}

std::vector<uint8_t> Unaligned() { return std::vector<uint8_t>(kBlock, 0x00); }

} // namespace

TEST_F(ReaderFixture, TheLoopCountsGoodBlocksAndEndsWithTheAnalysisTimerOff)
{
    state.GraphRunning = true;
    library.Script(NumberedStream(0, 5));
    RunUntilDrained();
    EXPECT_EQ(reader.ByteTotal(), 5u * kBlock);
    EXPECT_EQ(uint32_t(state.TsBytesTotal), 5u * kBlock);
    EXPECT_FALSE(devices.ShowDeviceErrors);
    EXPECT_FALSE(state.TsThreadRunning);
    EXPECT_EQ(graph.bufferSizes, std::vector<int32_t>{13160}); // Totalbuffers 10
    EXPECT_EQ(main.events, std::vector<std::string>{"timer:off"});
}

TEST_F(ReaderFixture, GraphBatchesHoldTotalbuffersBlocksInOrder)
{
    state.GraphRunning = true;
    state.Totalbuffers = 10;
    library.Script(NumberedStream(0, 35));
    RunUntilDrained();
    EXPECT_EQ(graph.batches, (std::vector<std::vector<uint32_t>>{Range(0, 10), Range(10, 10), Range(20, 10)}));
}

TEST_F(ReaderFixture, AFailedReadStartsANewBatchAndTheDroppedOneIsNeverSent)
{
    state.GraphRunning = true;
    state.Totalbuffers = 3;
    for (auto part : {NumberedStream(0, 2), Unaligned(), NumberedStream(2, 4)})
        library.Script(part);
    RunUntilDrained();
    EXPECT_EQ(graph.batches, (std::vector<std::vector<uint32_t>>{{2, 3, 4}}));
}

TEST_F(ReaderFixture, ALoweredTotalbuffersSendsTheGatheredBlocksAtOnce)
{
    state.GraphRunning = true;
    state.Totalbuffers = 5;
    library.Script(NumberedStream(0, 6));
    library.onRead = [this](int call) {
        if (call == 4) // blocks 0..2 are gathered
            state.Totalbuffers = 2;
    };
    RunUntilDrained();
    EXPECT_EQ(graph.batches, (std::vector<std::vector<uint32_t>>{{0, 1, 2, 3}, {4, 5}}));
}

TEST_F(ReaderFixture, NoBatchesWhileTheGraphIsNotRunning)
{
    state.GraphRunning = false;
    state.Totalbuffers = 2;
    library.Script(NumberedStream(0, 3));
    library.onRead = [this](int call) {
        if (call == 3)
            state.GraphRunning = true; // block 2 starts a batch of its own
    };
    library.Script(NumberedStream(3, 1));
    RunUntilDrained();
    EXPECT_TRUE(graph.bufferSizes.empty());
    EXPECT_EQ(graph.batches, (std::vector<std::vector<uint32_t>>{{2, 3}}));
}

// A hand-over that takes the graph out of use leaves stopping it to the main thread, after the lock.
TEST_F(ReaderFixture, AGraphMessageIsShownWithTheHandOverLockReleased)
{
    state.GraphRunning = true;
    state.Totalbuffers = 2;
    bool lockFree = false;
    library.Script(NumberedStream(0, 2));
    library.onRead = [this, &lockFree](int call) {
        if (call == 1) // after the buffer size was announced
            graph.answer = {false, true, true, "UniversalSourceSendData stop"};
        if (call == 3) {
            lockFree = graph.Lock().try_lock();
            if (lockFree)
                graph.Lock().unlock();
        }
    };
    RunUntilDrained();
    EXPECT_TRUE(lockFree);
    EXPECT_EQ(EventsBeforeEnd(), std::vector<std::string>{"message:UniversalSourceSendData stop"});
    EXPECT_EQ(graph.freedWithLockFree, std::vector<bool>{true});
}

TEST_F(ReaderFixture, AStaleBlockIsNeverProcessedTwice)
{
    state.GraphRunning = true;
    state.Totalbuffers = 1;
    state.RecordingOn = true;
    for (auto part : {NumberedStream(0, 2), Unaligned(), std::vector<uint8_t>(400, 0x00)})
        library.Script(part);
    RunUntilDrained();
    EXPECT_EQ(graph.batches, (std::vector<std::vector<uint32_t>>{{0}, {1}}));
    const std::vector<uint8_t> file = dir.Read(kFirstName);
    EXPECT_EQ(BlockIndices(file.data(), file.size()), Range(0, 2));
}

TEST_F(ReaderFixture, UdpForwardingFollowsTheRateAndModeRule)
{
    LoopbackReceiver receiver;
    std::string error;
    ASSERT_TRUE(udp.Connect("127.0.0.1", receiver.Port(), "127.0.0.1", error)) << error;
    struct Case {
        bool on;
        int32_t symbolRateKs;
        uint8_t mode;
        bool forwarded;
    };
    const std::vector<Case> cases = {
        {true, 27499, 2, true}, {true, 27500, 2, false}, {true, 27500, 1, true},
        {true, 27499, 1, true}, {true, 45000, 0, false}, {true, 27499, 0, true}, {false, 1500, 2, false},
    };
    uint32_t index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.symbolRateKs);
        SCOPED_TRACE(int(c.mode));
        state.UdpOutputOn = c.on;
        state.SymbolRateKs = c.symbolRateKs;
        state.DemodLockMode = c.mode;
        library.Script(NumberedBlock(index));
        ASSERT_TRUE(reader.ReadTsBlock());
        reader.ProcessBlock();
        const auto datagrams = receiver.Take();
        ASSERT_EQ(datagrams.size(), c.forwarded ? 1u : 0u);
        if (c.forwarded) {
            EXPECT_EQ(datagrams[0].size(), size_t(kBlock));
            EXPECT_EQ(BlockIndex(datagrams[0].data()), index);
        }
        ++index;
    }
}

// The system refusing every datagram (port 0 is refused on the loopback as anywhere) is told once per
// run of the sender, with the reason; later refusals are only counted.
TEST_F(ReaderFixture, RefusedDatagramsAreToldOncePerRunWithTheReason)
{
    state.UdpOutputOn = true;
    state.SymbolRateKs = 1000;
    const std::string told =
        "udp refused:UDP output: datagrams to 127.0.0.1:0 refused (Invalid argument), nothing leaves";
    for (int run = 0; run < 2; ++run) {
        std::string error;
        ASSERT_TRUE(udp.Connect("127.0.0.1", 0, "127.0.0.1", error)) << error;
        main.events.clear();
        for (uint32_t i = 0; i < 5; ++i) {
            library.Script(NumberedBlock(i));
            ASSERT_TRUE(reader.ReadTsBlock());
            reader.ProcessBlock();
        }
        EXPECT_EQ(mailbox.Drain(), 1u); // posted: the reader did not wait for it
        EXPECT_EQ(main.events, std::vector<std::string>{told}) << "run " << run;
    }
    EXPECT_EQ(udp.Sent(), 0u);
    EXPECT_EQ(udp.Refused(), 10u);
}

TEST(ClassifySend, RefusalsAndTheirEndAreChangesOnlyDropsAreNot)
{
    struct Step {
        bool sent;
        int error;
        stream::UdpSendOutcome outcome;
        bool refusingAfter;
    };
    using O = stream::UdpSendOutcome;
    const std::vector<Step> steps = {
        {true, 0, O::Sent, false},           {false, EAGAIN, O::Dropped, false},
        {false, ENOBUFS, O::Dropped, false}, {false, EACCES, O::Refused, true},
        {false, EACCES, O::StillRefused, true}, {false, EAGAIN, O::Dropped, true},
        {false, ENETUNREACH, O::StillRefused, true}, {true, 0, O::Resumed, false},
        {true, 0, O::Sent, false},           {false, EINVAL, O::Refused, true},
    };
    bool refusing = false;
    for (size_t i = 0; i < steps.size(); ++i) {
        EXPECT_EQ(stream::ClassifySend(steps[i].sent, steps[i].error, refusing), steps[i].outcome) << "step " << i;
        EXPECT_EQ(refusing, steps[i].refusingAfter) << "step " << i;
    }
}

TEST_F(ReaderFixture, CaptureTakesWholeSyncedBlocksUpToTheLimit)
{
    state.AnalysisCaptureOn = true;
    state.AnalysisBlockLimit = 10;
    library.Script(NumberedStream(0, 15));
    RunUntilDrained();
    EXPECT_EQ(analysis.Buffer.AnalysisBlockCount(), 11); // a limit of 10 stores 11 blocks
    for (int slot = 0; slot < 11; ++slot)
        EXPECT_EQ(BlockIndex(analysis.Buffer.Block(slot)), uint32_t(slot));
    // Only the first captured block asks for the analysis timer.
    EXPECT_EQ(main.events, (std::vector<std::string>{"timer:on", "timer:off"}));
}

// Every block is checked for its seven sync bytes before any output: a broken one goes nowhere (not
// only not into the capture), the next attempt aligns anew, and the drop is said once.
TEST_F(ReaderFixture, ABlockWithABrokenPacketGoesNowhereAndIsSaid)
{
    state.AnalysisCaptureOn = true;
    state.AnalysisBlockLimit = 100;
    state.RecordingOn = true;
    state.GraphRunning = true;
    state.Totalbuffers = 3;
    state.UdpOutputOn = true;
    LoopbackReceiver receiver;
    std::string error;
    ASSERT_TRUE(udp.Connect("127.0.0.1", receiver.Port(), "127.0.0.1", error)) << error;
    std::vector<uint8_t> broken = NumberedBlock(1);
    broken[940] = 0x00;
    for (auto part : {NumberedBlock(0), broken, NumberedBlock(2), NumberedBlock(3), NumberedBlock(4)})
        library.Script(part);
    RunUntilDrained();
    mailbox.Drain();

    EXPECT_EQ(analysis.Buffer.AnalysisBlockCount(), 4);
    EXPECT_EQ(BlockIndex(analysis.Buffer.Block(1)), 2u);
    EXPECT_EQ(BlockIndices(dir.Read(kFirstName).data(), 4 * kBlock), (std::vector<uint32_t>{0, 2, 3, 4}));
    EXPECT_EQ(dir.Read(kFirstName).size(), 4u * kBlock);
    EXPECT_EQ(receiver.Take().size(), 4u);
    // The batch that block 0 began was dropped with the broken block, as after any failed read.
    EXPECT_EQ(graph.batches, (std::vector<std::vector<uint32_t>>{{2, 3, 4}}));
    EXPECT_EQ(reader.ByteTotal(), 4u * kBlock);
    EXPECT_EQ(reader.BytesDropped(), uint64_t(kBlock));
    EXPECT_EQ(EventsBeforeEnd(), (std::vector<std::string>{"timer:on", "timer:off",
                                                            "loss:TS stream: 1316 bytes of broken blocks dropped"}));
}

// Bytes the driver lost: the part of a block read before them is dropped, the reader aligns on what
// comes after, and the loss is said once, with what it lost and what it dropped: together, all that is
// missing between the blocks that went out.
TEST_F(ReaderFixture, BytesLostBeforeAReadBreakTheBlockUnderWayAndAreSaid)
{
    state.RecordingOn = true;
    const std::vector<uint8_t> source = NumberedStream(0, 6);
    library.Script(Slice(source, 0, kBlock));                  // block 0
    library.Script(Slice(source, kBlock, 700));                // the start of block 1, up to the loss
    library.ScriptAfterLoss(Slice(source, 3 * kBlock + 100, 6 * kBlock - (3 * kBlock + 100)), {2032, false});
    RunUntilDrained();
    mailbox.Drain();

    // After the loss: 616 bytes complete the broken block, then the next read aligns 36 bytes in.
    const std::vector<uint8_t> file = dir.Read(kFirstName);
    EXPECT_EQ(file, Concat({Slice(source, 0, kBlock), Slice(source, 4700, 2 * kBlock)}));
    EXPECT_EQ(reader.BytesLost(), 2032u);
    EXPECT_EQ(reader.BytesDropped(), 700u + 616 + 36);
    EXPECT_EQ(reader.BytesLost() + reader.BytesDropped(), 4700u - kBlock);
    EXPECT_EQ(EventsBeforeEnd(),
              (std::vector<std::string>{"timer:off", "loss:TS stream: 2032 bytes lost (the receive queue was full), "
                                                     "1352 bytes of broken blocks dropped"}));
}

// Bytes lost in the middle of a block's read break that block even when they are whole packets: every
// packet after them begins with its sync byte, yet the block is no seven packets in a row. It goes to
// no output, what it held is counted as dropped, and the blocks after the loss go out whole.
struct LossWithinARead : ReaderFixture, ::testing::WithParamInterface<uint32_t> {};

INSTANTIATE_TEST_SUITE_P(WholePackets, LossWithinARead, ::testing::Values(188u, 376u, 1316u, 2820u),
                         [](const ::testing::TestParamInfo<uint32_t>& lost) { return std::to_string(lost.param) + "Bytes"; });

TEST_P(LossWithinARead, TheBlockUnderWayGoesNowhere)
{
    const uint32_t lost = GetParam();
    state.RecordingOn = true;
    state.UdpOutputOn = true;
    LoopbackReceiver receiver;
    std::string error;
    ASSERT_TRUE(udp.Connect("127.0.0.1", receiver.Port(), "127.0.0.1", error)) << error;
    const std::vector<uint8_t> source = NumberedStream(0, 8);
    const size_t before = 3 * kPacket; // of block 1, read before the loss
    library.Script(Slice(source, 0, kBlock)); // block 0
    library.Script(Slice(source, kBlock, before));
    const size_t after = kBlock + before + lost;
    library.ScriptAfterLoss(Slice(source, after, source.size() - after), {lost, false});
    RunUntilDrained();
    mailbox.Drain();

    StreamWitness recorded;
    const std::vector<uint8_t> file = dir.Read(kFirstName);
    recorded.TakeAll(file.data(), file.size());
    EXPECT_TRUE(recorded.Whole()) << recorded.broken << " broken blocks recorded";
    StreamWitness sent;
    for (const std::vector<uint8_t>& datagram : receiver.Take())
        sent.TakeAll(datagram.data(), datagram.size());
    EXPECT_TRUE(sent.Whole()) << sent.broken << " broken blocks sent";
    EXPECT_EQ(sent.blocks, recorded.blocks);
    // Block 0, then whole blocks from the rest of the read that followed the loss on.
    EXPECT_EQ(recorded.blocks, 1 + (source.size() - after - (kBlock - before)) / kBlock);
    EXPECT_EQ(reader.BytesLost(), lost);
    EXPECT_EQ(reader.BytesDropped(), uint64_t(kBlock));
    EXPECT_EQ(recorded.missing, reader.BytesLost() + reader.BytesDropped());
}

TEST_F(ReaderFixture, LossesAreSaidOnceTheStreamHasComeWholeForASecond)
{
    // Two losses close together are one spell; one more than a second later, another.
    const std::vector<uint8_t> source = NumberedStream(0, 400);
    library.readMicros = 10'000; // a block every 10 ms
    size_t at = 0;
    const auto blocks = [&](size_t n) {
        library.Script(Slice(source, at, n * kBlock));
        at += n * kBlock;
    };
    const auto lose = [&](size_t bytes, size_t n) {
        at += bytes;
        library.ScriptAfterLoss(Slice(source, at, n * kBlock), {bytes, false});
        at += n * kBlock;
    };
    blocks(5);
    lose(kBlock, 10);    // 100 ms on, another loss
    lose(2 * kBlock, 150); // then 1.5 s of whole blocks
    lose(3 * kBlock, 5);
    RunUntilDrained();
    mailbox.Drain();
    // (The lines are posted; the loop's last call onto the main thread ran at once, before them.)
    EXPECT_EQ(EventsBeforeEnd(),
              (std::vector<std::string>{"timer:off", "loss:TS stream: 3948 bytes lost (the receive queue was full)",
                                        "loss:TS stream: 3948 bytes lost (the receive queue was full)"}));
    EXPECT_EQ(reader.BytesDropped(), 0u); // each loss fell between blocks
}

namespace {

// The graph's owner holding its lock on a thread of its own until the reader's read number `release`. A
// reader that waited for the lock would never get there: the owner then lets go after a guard far beyond
// any machine's slowness, and says so (HungOnTheLock), so that such a reader fails the test instead of
// hanging it.
class GraphHeld {
public:
    static constexpr std::chrono::seconds HangGuard{30};

    GraphHeld(FakeGraph& graph, ScriptedLibrary& library, int release)
    {
        owner_ = std::thread([&] {
            std::lock_guard graphLock(graph.Lock());
            std::unique_lock lock(mutex_);
            held_ = true;
            changed_.notify_all();
            if (!changed_.wait_for(lock, HangGuard, [&] { return letGo_; }))
                hung_ = true;
        });
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return held_; });
        library.onRead = [this, release](int call) {
            if (call == release)
                Release();
        };
    }
    ~GraphHeld() { Release(); }
    // The owner let go only because the reader never came to its read number `release`.
    bool HungOnTheLock()
    {
        std::lock_guard lock(mutex_);
        return hung_;
    }
    void Release()
    {
        {
            std::lock_guard lock(mutex_);
            letGo_ = true;
        }
        changed_.notify_all();
        if (owner_.joinable())
            owner_.join();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool held_ = false, letGo_ = false, hung_ = false;
    std::thread owner_;
};

} // namespace

// While the graph's owner holds it (a programme change moves the graph through its states) the reader
// goes on reading: the batch grows, and goes over whole once the graph is free.
TEST_F(ReaderFixture, TheReaderNeverWaitsForTheGraph)
{
    state.GraphRunning = true;
    state.Totalbuffers = 3;
    state.RecordingOn = true;
    GraphHeld held(graph, library, 8);
    library.Script(NumberedStream(0, 45));
    RunUntilDrained();
    ASSERT_FALSE(held.HungOnTheLock()) << "the reader hung on the graph's lock: it waited for the graph's owner";
    // Blocks 0 to 6 waited for the graph; block 7 took them over with it.
    ASSERT_GE(graph.batches.size(), 2u);
    EXPECT_EQ(graph.batches.at(0), Range(0, 8));
    EXPECT_EQ(graph.batches.at(1), Range(8, 3));
    EXPECT_EQ(reader.GraphBatchesDropped(), 0u);
    EXPECT_EQ(dir.Read(kFirstName).size(), 45u * kBlock);
}

TEST_F(ReaderFixture, ABatchHeldForLongerThanItCanGrowIsDropped)
{
    state.GraphRunning = true;
    state.Totalbuffers = 3;
    state.RecordingOn = true;
    GraphHeld held(graph, library, 40);
    library.Script(NumberedStream(0, 45));
    RunUntilDrained();
    ASSERT_FALSE(held.HungOnTheLock()) << "the reader hung on the graph's lock: it waited for the graph's owner";
    // 30 blocks waited and were dropped; the next ten waited until the graph was free.
    EXPECT_EQ(reader.GraphBatchesDropped(), 1u);
    ASSERT_FALSE(graph.batches.empty());
    EXPECT_EQ(graph.batches.front(), Range(30, 10));
    EXPECT_EQ(dir.Read(kFirstName).size(), 45u * kBlock);
}

TEST_F(ReaderFixture, CaptureConditions)
{
    struct Case {
        bool on;
        bool done;
        uint16_t limit;
        int captured;
    };
    for (const Case c : {Case{true, false, 100, 3}, Case{false, false, 100, 0}, Case{true, true, 100, 0},
                         Case{true, false, 0, 1}}) {
        SCOPED_TRACE(c.captured);
        analysis.InitAnalyseBuffer();
        state.AnalysisCaptureOn = c.on;
        analysis.AnalysisDone = c.done;
        state.AnalysisBlockLimit = c.limit;
        for (uint32_t i = 0; i < 3; ++i) {
            library.Script(NumberedBlock(i));
            ASSERT_TRUE(reader.ReadTsBlock());
            reader.ProcessBlock();
        }
        EXPECT_EQ(analysis.Buffer.AnalysisBlockCount(), c.captured);
    }
}

// The analysis is reset (a new multiplex) while a block is being read: that block belongs to the old
// multiplex and never enters the new capture; the next one does.
TEST_F(ReaderFixture, ABlockReadAcrossAnAnalysisResetIsNotCaptured)
{
    state.AnalysisCaptureOn = true;
    state.AnalysisBlockLimit = 100;
    library.onRead = [this](int call) {
        if (call == 2)
            analysis.InitAnalyseTS();
    };
    for (uint32_t i = 0; i < 3; ++i) {
        library.Script(NumberedBlock(i));
        ASSERT_TRUE(reader.ReadTsBlock());
        reader.ProcessBlock();
    }
    ASSERT_EQ(analysis.Buffer.AnalysisBlockCount(), 1);
    EXPECT_EQ(BlockIndex(analysis.Buffer.Block(0)), 2u);
}

TEST_F(ReaderFixture, ARecordingHoldsTheStreamFromTheFirstAlignedBlock)
{
    state.RecordingOn = true;
    const std::vector<uint8_t> source = Concat({std::vector<uint8_t>(100, 0x00), NumberedStream(0, 40)});
    library.Script(source);
    RunUntilDrained();
    EXPECT_EQ(dir.Files(), std::vector<std::string>{kFirstName});
    EXPECT_EQ(dir.Read(kFirstName), Slice(source, 100, 40 * kBlock));
}

TEST_F(ReaderFixture, TwoRecordingsWithinOneSecondMakeTwoFiles)
{
    library.Script(NumberedStream(0, 8));
    state.RecordingOn = true;
    library.onRead = [this](int call) {
        if (call == 4) // blocks 0..2 recorded
            state.RecordingOn = false;
        if (call == 6) // blocks 5.. recorded again, same second
            state.RecordingOn = true;
    };
    RunUntilDrained();
    EXPECT_EQ(dir.Files(), (std::vector<std::string>{kFirstName, kSecondName}));
    const std::vector<uint8_t> first = dir.Read(kFirstName);
    const std::vector<uint8_t> second = dir.Read(kSecondName);
    EXPECT_EQ(BlockIndices(first.data(), first.size()), Range(0, 3));
    EXPECT_EQ(BlockIndices(second.data(), second.size()), Range(5, 3));
}

namespace {

// The recording lines among the reader's calls onto the main thread.
std::vector<std::string> RecordingEvents(const std::vector<std::string>& events)
{
    std::vector<std::string> lines;
    for (const std::string& e : events)
        if (e.rfind("recording:", 0) == 0)
            lines.push_back(e);
    return lines;
}

} // namespace

// A full disk ends the recording with the file cut back to its last whole packet; switching recording
// on again while the disk is still full leaves no empty file behind. On a real 1 MiB tmpfs when this run
// may mount one, and always on a disk whose writes the test refuses.
TEST_F(ReaderFixture, AFullDiskEndsTheRecordingOnAWholePacketAndLeavesNoEmptyFile)
{
    SmallTmpfs tmpfs(1 << 20);
    struct Disk {
        const char* name;
        std::string folder;
        std::function<ssize_t(int, const void*, size_t)> write;
        uint32_t blocks; // more than the disk takes
    };
    size_t room = 3290; // the refusing disk takes 2.5 blocks
    std::vector<Disk> disks = {{"a disk that refuses after 3290 bytes", dir.Path(),
                                [&room](int fd, const void* data, size_t n) -> ssize_t {
                                    if (room == 0) {
                                        errno = ENOSPC;
                                        return -1;
                                    }
                                    const size_t take = std::min(n, room);
                                    room -= take;
                                    return ::write(fd, data, take);
                                },
                                6}};
    if (tmpfs.Mounted())
        disks.push_back({"a 1 MiB tmpfs", tmpfs.Path(), {}, 900});
    else
        std::fprintf(stderr, "no tmpfs could be mounted here: the refusing disk only\n");

    for (const Disk& disk : disks) {
        SCOPED_TRACE(disk.name);
        main.events.clear();
        stream::RecordingOutput fullDisk({disk.folder, [] { return std::string("NO-INI"); }, FixedTime, disk.write});
        auto record = [&](uint32_t first, uint32_t count) {
            stream::PauseGate runGate(false);
            stream::TsReader diskReader(
                stream::ReaderLinks{devices, state, analysis, fullDisk, udp, graph, mailbox, main, timerRequest},
                runGate);
            state.RecordingOn = true;
            library.Script(NumberedStream(first, count));
            library.onRead = [&](int) {
                if (library.reads.empty())
                    runGate.Terminate();
            };
            diskReader.Execute();
        };
        const std::string folder = disk.folder;
        auto files = [&folder] {
            std::vector<std::string> names;
            for (const auto& entry : std::filesystem::directory_iterator(folder))
                names.push_back(entry.path().filename().string());
            std::sort(names.begin(), names.end());
            return names;
        };

        record(0, disk.blocks);
        EXPECT_FALSE(state.RecordingOn);
        EXPECT_FALSE(fullDisk.IsOpen());
        const std::string path = folder + "/" + kFirstName;
        const size_t kept = std::filesystem::file_size(path);
        EXPECT_EQ(kept % kPacket, 0u) << kept;
        EXPECT_GT(kept, 0u);
        std::ifstream in(path, std::ios::binary);
        const std::vector<uint8_t> file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        EXPECT_EQ(file, Slice(NumberedStream(0, disk.blocks), 0, kept));
        EXPECT_EQ(RecordingEvents(main.events),
                  std::vector<std::string>{"recording:Recording stopped: writing " + std::string(kFirstName) +
                                           " failed (No space left on device), " + std::to_string(kept) +
                                           " bytes kept"});

        // Twice more while the disk is still full: each try says so and leaves nothing.
        for (int attempt = 0; attempt < 2; ++attempt) {
            main.events.clear();
            record(disk.blocks, 60);
            EXPECT_FALSE(state.RecordingOn);
            EXPECT_EQ(RecordingEvents(main.events),
                      std::vector<std::string>{"recording:Recording stopped: writing " + std::string(kSecondName) +
                                               " failed (No space left on device), nothing kept"});
        }
        EXPECT_EQ(files(), std::vector<std::string>{kFirstName});
        EXPECT_EQ(std::filesystem::file_size(path), kept);
    }
    if (tmpfs.Mounted()) { // 1 MiB is 5577 packets and 100 bytes
        EXPECT_EQ(std::filesystem::file_size(tmpfs.Path() + "/" + kFirstName), 5577u * kPacket);
    }
    EXPECT_EQ(std::filesystem::file_size(dir.Path() + "/" + kFirstName), 17u * kPacket);
}

// Blocks are written about 64 KiB at a time, at least once a second while they come (and while the
// reader waits for more), and what is left when the reader ends.
TEST_F(ReaderFixture, RecordingWritesGatherSixtyFourKibibytesAndGoOutWithinASecond)
{
    std::vector<std::pair<int64_t, size_t>> writes; // virtual time and size of each write
    recordingOptions.write = [&](int fd, const void* data, size_t n) -> ssize_t {
        writes.emplace_back(clock.nowMicros(), n);
        return ::write(fd, data, n);
    };
    stream::RecordingOutput gathered(recordingOptions);
    stream::TsReader gatheringReader(
        stream::ReaderLinks{devices, state, analysis, gathered, udp, graph, mailbox, main, timerRequest}, gate);
    state.RecordingOn = true;

    // A fast stream: 100 blocks at once.
    for (uint32_t i = 0; i < 100; ++i) {
        library.Script(NumberedBlock(i));
        ASSERT_TRUE(gatheringReader.ReadTsBlock());
        gatheringReader.ProcessBlock();
    }
    EXPECT_EQ(writes, (std::vector<std::pair<int64_t, size_t>>{{writes[0].first, 65536}, {writes[0].first, 65536}}));

    // A slow stream: a block every 100 ms for 3 s, then nothing for 5 s.
    writes.clear();
    library.readMicros = 100'000;
    for (uint32_t i = 100; i < 130; ++i)
        library.Script(NumberedBlock(i));
    int64_t lastBlockAt = 0;
    library.onRead = [&](int) {
        if (!library.reads.empty())
            lastBlockAt = clock.nowMicros() + library.readMicros;
        else if (clock.nowMicros() - lastBlockAt > 5'000'000)
            gate.Terminate();
    };
    state.FastReadMode = false;
    library.queueFollowsScript = true;
    gatheringReader.Execute();
    // A second, plus the time of one block (a write goes out with the block that finds it due).
    ASSERT_GE(writes.size(), 3u);
    for (size_t i = 1; i < writes.size(); ++i)
        EXPECT_LE(writes[i].first - writes[i - 1].first, 1'110'000) << "write " << i;
    EXPECT_LE(writes.back().first - lastBlockAt, 1'010'000); // the last blocks did not wait for the end
    for (const auto& write : writes)
        EXPECT_LE(write.second, stream::RecordingOutput::WriteBytes);
    EXPECT_TRUE(gathered.Close().empty());
    EXPECT_EQ(dir.Read(kFirstName), NumberedStream(0, 130));
}

TEST_F(ReaderFixture, AFileThatCannotBeCreatedEndsTheRecordingWithAMessage)
{
    recordingOptions.directory = dir.Path() + "/missing";
    stream::RecordingOutput nowhere(recordingOptions);
    stream::TsReader lostReader(
        stream::ReaderLinks{devices, state, analysis, nowhere, udp, graph, mailbox, main, timerRequest}, gate);
    state.RecordingOn = true;
    library.Script(NumberedStream(0, 3));
    library.onRead = [this](int) {
        if (library.reads.empty())
            gate.Terminate();
    };
    lostReader.Execute();
    EXPECT_FALSE(state.RecordingOn);
    EXPECT_EQ(EventsBeforeEnd(), std::vector<std::string>{"recording:Recording impossible: cannot create " +
                                                           std::string(kFirstName) +
                                                           " (No such file or directory)"});
}

TEST(RecordingFileName, DateAndTimeWithTwoDigitsAndAFreshSuffix)
{
    std::tm t{};
    t.tm_mday = 1;
    t.tm_mon = 1;
    t.tm_year = 2026 - 1900;
    t.tm_hour = 3;
    t.tm_min = 4;
    t.tm_sec = 5;
    struct Case {
        std::string owner;
        int attempt;
        std::string name;
    };
    for (const Case& c : std::vector<Case>{{"NO-INI", 1, "NO-INI_01_02_2026_03h04_05.TS"},
                                           {"F6ABC", 2, "F6ABC_01_02_2026_03h04_05_2.TS"},
                                           {"../x/y", 1, ".._x_y_01_02_2026_03h04_05.TS"},
                                           {"", 1, "_01_02_2026_03h04_05.TS"}})
        EXPECT_EQ(stream::RecordingFileName(c.owner, t, c.attempt), c.name);
    EXPECT_EQ(stream::RecordingFileName("NO-INI", FixedTime()), kFirstName);
}

TEST_F(ReaderFixture, ADeviceThatIsGoneIsLeftAloneUntilItWorksAgain)
{
    library.queueAnswer = d2xx::status::ioError;
    library.purgeStatus = d2xx::status::ioError;
    const int64_t start = clock.nowMicros();
    library.onCall = [&] {
        const int64_t elapsed = clock.nowMicros() - start;
        if (elapsed > 10'000'000 && library.purgeStatus != d2xx::status::ok) {
            // The channel answers again after ten seconds, with a stream.
            library.purgeStatus = d2xx::status::ok;
            library.queueAnswer = d2xx::status::ok;
            library.Script(NumberedStream(0, 3));
        }
        if (elapsed > 10'000'000 && library.reads.empty())
            gate.Terminate();
    };
    reader.Execute();

    // One reaction on the main thread for the loss, none while the device stays away; about one quiet
    // retry a second instead of a poll every 8 ms.
    EXPECT_EQ(main.events, (std::vector<std::string>{"message:no more USB device", "lost", "timer:off", "timer:off"}));
    EXPECT_LE(library.purgeCalls, 13);
    EXPECT_EQ(reader.ByteTotal(), 3u * kBlock);
    EXPECT_FALSE(reader.ChannelFailed());
}
