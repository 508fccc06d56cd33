// The capture buffer between the stream reader and the analysis.
#include "stream/analysis/analysis_buffer.h"
#include "stream/analysis/ts_analysis.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <thread>

using namespace ondrel::stream;

namespace {

using Block = std::array<uint8_t, TsAnalysisBuffer::BlockSize>;

Block Filled(uint8_t value)
{
    Block b;
    b.fill(value);
    return b;
}

} // namespace

TEST(TsAnalysisBuffer, StoresUpToTheLimitAndTheLastSlot)
{
    struct Case {
        uint16_t limit;
        int offered;
        int stored;
    };
    // A limit of 10 stores 11 blocks; no limit can make it write past the last slot.
    const Case cases[] = {{0, 3, 1}, {10, 20, 11}, {9360, 9362, 9361}, {65535, 9400, TsAnalysisBuffer::SlotCount}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.limit);
        TsAnalysisBuffer buffer;
        int stored = 0;
        for (int i = 0; i < c.offered; ++i)
            if (buffer.AppendBlock(Filled(uint8_t(i)).data(), c.limit) != 0)
                ++stored;
        EXPECT_EQ(stored, c.stored);
        EXPECT_EQ(buffer.AnalysisBlockCount(), c.stored);
        EXPECT_EQ(buffer.Block(c.stored - 1)[TsAnalysisBuffer::BlockSize - 1], uint8_t(c.stored - 1));
    }
}

TEST(TsAnalysisBuffer, FirstBlockReportsCountOne)
{
    TsAnalysisBuffer buffer;
    EXPECT_EQ(buffer.AppendBlock(Filled(1).data(), 5), 1);
    EXPECT_EQ(buffer.AppendBlock(Filled(2).data(), 5), 2);
    buffer.InitAnalyseBuffer();
    EXPECT_EQ(buffer.AnalysisBlockCount(), 0);
    EXPECT_EQ(buffer.AppendBlock(Filled(3).data(), 5), 1);
}

TEST(TsAnalysisBuffer, InitZeroFillsEverySlotWritten)
{
    TsAnalysisBuffer buffer;
    for (int i = 0; i < 40; ++i)
        buffer.AppendBlock(Filled(0xAB).data(), 9360);
    buffer.InitAnalyseBuffer();
    buffer.AppendBlock(Filled(0x11).data(), 9360);
    buffer.InitAnalyseBuffer();
    for (int slot = 0; slot < 41; ++slot)
        for (int i = 0; i < TsAnalysisBuffer::BlockSize; i += 97)
            ASSERT_EQ(buffer.Block(slot)[i], 0) << slot;
}

// The reader stores blocks while the main thread analyses and now and then empties the buffer: every
// slot below the published count is a whole block.
TEST(TsAnalysisBuffer, ReaderAndAnalysisShareIt)
{
    TsAnalysisBuffer buffer;
    std::atomic<bool> stop{false};
    std::thread reader([&] {
        uint8_t value = 1;
        while (!stop.load()) {
            const Block block = Filled(value);
            if (buffer.AppendBlock(block.data(), 2000) == 0)
                std::this_thread::yield();
            value = uint8_t(value % 250 + 1);
        }
    });
    for (int round = 0; round < 400; ++round) {
        const int count = buffer.AnalysisBlockCount();
        for (int slot = 0; slot < count; ++slot) {
            const uint8_t* b = buffer.Block(slot);
            ASSERT_NE(b[0], 0);
            ASSERT_EQ(b[0], b[TsAnalysisBuffer::BlockSize - 1]);
        }
        if (round % 50 == 49)
            buffer.InitAnalyseBuffer();
    }
    stop = true;
    reader.join();
}

TEST(TsAnalysis, InitAnalyseTsStartsAFreshAnalysis)
{
    TsAnalysis analysis;
    analysis.AnalysisDone = 1;
    analysis.AnalysisResetRequest = 1;
    analysis.Tables.PatComplete = 1;
    analysis.Tables.SdtComplete = 1;
    analysis.Tables.PatProgramCount = 3;
    analysis.Buffer.AppendBlock(Filled(0x47).data(), 10);
    analysis.InitAnalyseTS();
    EXPECT_EQ(analysis.Buffer.AnalysisBlockCount(), 0);
    EXPECT_EQ(analysis.AnalysisDone, 0);
    EXPECT_EQ(analysis.AnalysisResetRequest, 0);
    EXPECT_EQ(analysis.Tables.PatComplete, 0);
    EXPECT_EQ(analysis.Tables.SdtComplete, 0);
    EXPECT_EQ(analysis.Tables.SdtWanted, 1);
    EXPECT_EQ(analysis.Tables.PatProgramCount, 0);
}

// A block read before the capture was emptied (bytes of the multiplex the analysis was reset away
// from) never enters the capture that the emptying started.
TEST(TsAnalysisBuffer, ABlockReadBeforeAnEmptyingIsRefused)
{
    TsAnalysisBuffer buffer;
    const uint32_t before = buffer.Generation();
    EXPECT_EQ(buffer.AppendBlock(Filled(1).data(), 100, before), 1);
    buffer.InitAnalyseBuffer();
    EXPECT_NE(buffer.Generation(), before);
    EXPECT_EQ(buffer.AppendBlock(Filled(2).data(), 100, before), 0);
    EXPECT_EQ(buffer.AnalysisBlockCount(), 0);
    EXPECT_EQ(buffer.AppendBlock(Filled(3).data(), 100, buffer.Generation()), 1);
    EXPECT_EQ(buffer.Block(0)[0], 3);
}
