// One read attempt: sync search, completion, fast mode, the queue wait and the channel's preparation.
#include "stream/reader/reader_fixture.h"

using namespace ondrel;
using namespace ondrel::testing;

namespace {

struct ReadCase {
    const char* name;
    std::vector<uint8_t> stale;               // what an earlier read left in the read buffer
    std::vector<std::vector<uint8_t>> reads;  // what each read delivers
    bool aligned;
    // kBlock once a block is completed, whatever its reads delivered: both 376 + 940 and 1316 +
    // 1127 bytes end at 1316. After a failed attempt it is what did arrive, such as 500.
    int32_t lastReadCount;
    std::vector<uint8_t> block;               // TsBlock after a success
    int readCalls;
};

std::vector<uint8_t> Zeros(size_t n) { return std::vector<uint8_t>(n, 0x00); }

std::vector<ReadCase> ReadCases()
{
    const std::vector<uint8_t> b0 = NumberedBlock(0);
    // A full first read ends at offset 1315, so a sync byte at 1127 has its partner, 188 further
    // on, as the last byte delivered. From 1128 the partner falls at 1316, outside the read.
    const std::vector<uint8_t> after1127 = Concat({Zeros(1127), b0, NumberedBlock(1)});
    const std::vector<uint8_t> after1128 = Concat({Zeros(1128), b0});
    // Position 588 does hold 0x47 in the buffer here, so a search that ran past the 500 delivered
    // bytes would find a pair.
    std::vector<uint8_t> staleSync(kBlock, 0x47);
    std::vector<uint8_t> lonely = Zeros(500);
    lonely[400] = 0x47; // its partner would be at 588, past the 500 bytes delivered
    return {
        {"375 bytes fail at once", {}, {Slice(b0, 0, 375)}, false, 375, {}, 1},
        {"376 bytes go on to the sync search", {}, {Slice(b0, 0, 376), Slice(b0, 376, 940)}, true, kBlock, b0, 2},
        {"a pair at 1127 is aligned", {}, {Slice(after1127, 0, kBlock), Slice(after1127, kBlock, 1127)}, true,
         kBlock, b0, 2},
        {"a pair at 1128 is not", {}, {after1128}, false, kBlock, {}, 1},
        {"700 bytes completed by two reads", std::vector<uint8_t>(kBlock, 0xEE),
         {Slice(b0, 0, 700), Slice(b0, 700, 200), Slice(b0, 900, 416)}, true, kBlock, b0, 3},
        {"stale bytes never complete a pair", staleSync, {lonely}, false, 500, {}, 1},
        {"no data: the attempt fails", {}, {}, false, 0, {}, 1},
        {"an unaligned full read fails", {}, {Zeros(kBlock)}, false, kBlock, {}, 1},
    };
}

} // namespace

TEST_F(ReaderFixture, ReadAttemptsAlignOnlyOnDeliveredSyncPairs)
{
    for (const ReadCase& c : ReadCases()) {
        SCOPED_TRACE(c.name);
        library.reads.assign(c.reads.begin(), c.reads.end());
        library.readCalls = 0;
        devices.ReadBufferB.fill(0);
        std::copy(c.stale.begin(), c.stale.end(), devices.ReadBufferB.begin());

        EXPECT_EQ(reader.ReadTsBlock(), c.aligned);
        EXPECT_EQ(reader.LastReadCount(), c.lastReadCount);
        EXPECT_EQ(library.readCalls, c.readCalls);
        if (c.aligned) {
            EXPECT_TRUE(std::equal(c.block.begin(), c.block.end(), reader.TsBlock().begin()));
        }
    }
}

TEST_F(ReaderFixture, AnIncompleteBlockFailsAfterItsCompletionReads)
{
    library.Script(Slice(NumberedBlock(0), 0, 700)); // and then nothing
    EXPECT_FALSE(reader.ReadTsBlock());
    EXPECT_EQ(reader.LastReadCount(), 700);
    // An exhausted script answers ok with 0 bytes, so the first read is followed by the full
    // number of completion reads and none of them adds to the 700.
    EXPECT_EQ(library.readCalls, 1 + stream::TsReader::CompletionReads);
}

TEST_F(ReaderFixture, CompletionReadsEndWithinTheAttemptsTime)
{
    // A channel that delivers nothing more and takes its full read time-out every time.
    library.Script(Slice(NumberedBlock(0), 0, 700));
    library.readMicros = 100'000;
    const int64_t start = clock.nowMicros();
    EXPECT_FALSE(reader.ReadTsBlock());
    const int64_t took = clock.nowMicros() - start;
    // Time passes on the virtual clock. The bound leaves room for two reads of 100 ms beyond the
    // completion time, such as the first one and one begun just before the time is up.
    EXPECT_LE(took, stream::TsReader::CompletionMicros + 2 * library.readMicros);
    EXPECT_LT(library.readCalls, 30);
}

TEST_F(ReaderFixture, APauseAskedDuringCompletionDropsThePartialBlock)
{
    library.Script(Slice(NumberedBlock(0), 0, 700));
    // The hook runs inside the first read, before its bytes are handed out: the 700 bytes still
    // arrive, but the pause keeps any completion read from starting.
    library.onRead = [this](int call) {
        if (call == 1)
            gate.Suspend();
    };
    EXPECT_FALSE(reader.ReadTsBlock());
    EXPECT_EQ(library.readCalls, 1);
}

// The arguments are the target offset in the block, the source offset in the read buffer and the
// count. Each buffer byte holds its own offset modulo 256, so a copied byte tells where it came
// from: 1315 shows as 35.
TEST_F(ReaderFixture, CopyAlignedBlockCutsAtTheBlockEnd)
{
    for (size_t i = 0; i < devices.ReadBufferB.size(); ++i)
        devices.ReadBufferB[i] = uint8_t(i);
    reader.CopyAlignedBlock(1300, 0, 100); // 16 bytes fit
    EXPECT_EQ(reader.TsBlock()[1315], 15);
    reader.CopyAlignedBlock(0, 1310, 100); // 6 bytes are there
    EXPECT_EQ(reader.TsBlock()[5], uint8_t(1315));
    EXPECT_EQ(reader.TsBlock()[6], 0);
    reader.CopyAlignedBlock(1316, 0, 10); // nothing
    reader.CopyAlignedBlock(0, 1316, 10);
    EXPECT_EQ(reader.TsBlock()[0], uint8_t(1310));
}

TEST_F(ReaderFixture, FastModeEndsOnAVeryShortReadBelow400kS)
{
    struct Case {
        int32_t symbolRateKs;
        size_t delivered;
        bool fastAfter;
    };
    // Both limits are strict, and fast mode ends only when the rate is below 400 and the read is
    // below 376 bytes.
    for (const Case c : {Case{399, 375, false}, Case{400, 375, true}, Case{399, 376, true}, Case{100, 0, false}}) {
        SCOPED_TRACE(c.symbolRateKs);
        SCOPED_TRACE(c.delivered);
        state.FastReadMode = true;
        state.SymbolRateKs = c.symbolRateKs;
        library.reads.clear();
        if (c.delivered)
            library.Script(Zeros(c.delivered));
        reader.ReadTsBlock();
        EXPECT_EQ(bool(state.FastReadMode), c.fastAfter);
    }
}

TEST_F(ReaderFixture, OutsideFastModeEachAttemptWaitsForTwoPacketsFirst)
{
    state.FastReadMode = false;
    // Two packets of 188 bytes, just enough to end the wait; the 375 further down falls one byte
    // short and runs into the time-out.
    library.queued = 376;
    library.Script(NumberedBlock(0));
    const int64_t start = clock.nowMicros();
    EXPECT_TRUE(reader.ReadTsBlock());
    EXPECT_EQ(library.queueCalls, 1);
    EXPECT_EQ(clock.nowMicros() - start, 8000); // one poll, one 8 ms wait

    library.queued = 375;
    library.queueCalls = 0;
    EXPECT_FALSE(reader.WaitChannelBQueue(376, 1000));
    // Polls every 8 ms until more than a second has passed.
    EXPECT_GE(library.queueCalls, 125);
    EXPECT_LE(library.queueCalls, 128);
}

TEST_F(ReaderFixture, AQueueWaitEndsWhenAPauseOrTheEndIsAsked)
{
    library.queued = 0;
    gate.Suspend();
    EXPECT_FALSE(reader.WaitChannelBQueue(1316, 3000));
    // The queue is polled before the gate is looked at, so a pause asked beforehand still costs
    // one poll.
    EXPECT_EQ(library.queueCalls, 1);
}

TEST_F(ReaderFixture, AFailingQueuePollStopsOnceAndIsNotPolledOn)
{
    library.queueAnswer = d2xx::status::ioError;
    state.RecordingOn = true;
    state.TsThreadRunning = true;
    EXPECT_FALSE(reader.WaitChannelBQueue(1316, 3000));
    EXPECT_FALSE(reader.WaitChannelBQueue(1316, 3000));
    // Each wait gives up at its first failing poll, hence two polls for two waits, but the stop is
    // carried out once: the events below appear a single time.
    EXPECT_EQ(library.queueCalls, 2);
    EXPECT_TRUE(reader.ChannelFailed());
    EXPECT_FALSE(state.RecordingOn);
    EXPECT_FALSE(state.TsThreadRunning);
    EXPECT_EQ(main.events, (std::vector<std::string>{"lost", "timer:off", "recording:Recording stopped."}));
}

TEST_F(ReaderFixture, OnlyAGoneDeviceTurnsTheStreamLedsOff)
{
    library.queueAnswer = d2xx::status::invalidHandle;
    reader.WaitChannelBQueue(1316, 3000);
    EXPECT_EQ(main.events, (std::vector<std::string>{"timer:off"}));
}

TEST_F(ReaderFixture, ChannelPreparationFailuresShowTheirMessages)
{
    struct Case {
        d2xx::Status purge, restart, timeouts;
        std::vector<std::string> events;
    };
    // A failed purge also turns the timer off, and status 4 adds "lost"; a failed restart or
    // time-out setting only shows its message. One reader runs all rows, and the third still
    // reports in full after the second failed.
    const std::vector<Case> cases = {
        {0, 0, 0, {}},
        {4, 0, 0, {"message:no more USB device", "lost", "timer:off"}},
        {1, 0, 0, {"message:no more USB device", "timer:off"}},
        {0, 4, 0, {"message:pb restart USB deviceB"}},
        {0, 0, 4, {"message:pb DeviceB timeout"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.events.size());
        ReaderFixture::main.events.clear();
        library.purgeStatus = c.purge;
        library.restartStatus = c.restart;
        library.timeoutStatus = c.timeouts;
        reader.PrepareChannelB();
        EXPECT_EQ(main.events, c.events);
        // The time-out status is the last one even after a failed purge or restart, so preparation
        // goes on through its later steps.
        EXPECT_EQ(reader.LastDriverStatus(), c.timeouts);
    }
}
