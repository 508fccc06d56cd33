// The command queue, the bit-clocking commands, and the bounds of the answer reader and the
// synchronisation test: an engine that never answers, stray bytes, a closed or vanished device.
#include "mpsse_fixture.h"

namespace ondrel::testing {
namespace {

struct ClockCase {
    const char* name;
    bool out;
    uint32_t bits;
    Bytes queued;
};

class MpsseClockBits : public ::testing::TestWithParam<ClockCase> {};

TEST_P(MpsseClockBits, CommandLayout)
{
    const ClockCase& c = GetParam();
    SimBoard board;
    ASSERT_TRUE(board.openA());
    hw::MpsseEngine& e = board.engine();
    const uint8_t data[] = {0xA1, 0xB2, 0xC3};
    ASSERT_TRUE(c.out ? e.QueueClockBitsOut(c.bits, data) : e.QueueClockBitsIn(c.bits));
    EXPECT_EQ(Bytes(e.queueData(), e.queueData() + e.queueLength()), c.queued);
}

INSTANTIATE_TEST_SUITE_P(
    Queue, MpsseClockBits,
    ::testing::Values(ClockCase{"OutOneBit", true, 1, {0x13, 0x00, 0xA1}},
                      ClockCase{"OutByte", true, 8, {0x11, 0x00, 0x00, 0xA1}},
                      ClockCase{"OutByteAndFourBits", true, 12, {0x11, 0x00, 0x00, 0xA1, 0x13, 0x03, 0xB2}},
                      ClockCase{"OutThreeBytes", true, 24, {0x11, 0x02, 0x00, 0xA1, 0xB2, 0xC3}},
                      ClockCase{"InOneBit", false, 1, {0x27, 0x00}},
                      ClockCase{"InByte", false, 8, {0x25, 0x00, 0x00}},
                      ClockCase{"InByteAndOneBit", false, 9, {0x25, 0x00, 0x00, 0x27, 0x00}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(MpsseQueue, ClosedDeviceQueuesNothingAndEveryTransferFails)
{
    SimBoard board; // device A never opened
    hw::MpsseEngine& e = board.engine();
    const uint8_t byte = 0x55;
    EXPECT_FALSE(e.QueueClockBitsOut(8, &byte));
    EXPECT_FALSE(e.QueueClockBitsIn(8));
    EXPECT_FALSE(board.i2c().I2cStart());
    EXPECT_FALSE(board.i2c().I2cStop());
    EXPECT_EQ(e.queueLength(), 0u);

    const int64_t before = board.clock.nowMicros();
    uint8_t value = 0x99;
    EXPECT_FALSE(board.i2c().ReadDemodRegister(0xD0, 0xF000, value));
    EXPECT_EQ(value, 0);
    EXPECT_FALSE(board.i2c().WriteDemodRegister(0xD0, 0xF000, 1));
    EXPECT_FALSE(board.gpio().ReadHighGpio());
    EXPECT_TRUE(board.channelA().trace().empty());
    EXPECT_LT(board.clock.nowMicros() - before, 100'000); // only the 5 us START waits
}

TEST(MpsseQueue, FullQueueRefusesBytes)
{
    SimBoard board;
    hw::MpsseEngine& e = board.engine();
    for (uint32_t i = 0; i < hw::MpsseEngine::QueueCapacity; ++i)
        ASSERT_TRUE(e.QueueMpsseByte(0x87));
    EXPECT_FALSE(e.QueueMpsseByte(0x87));
    EXPECT_FALSE(e.QueueMpsseBytes({0x80, 0x00, 0x33}));
    EXPECT_EQ(e.queueLength(), hw::MpsseEngine::QueueCapacity);
}

TEST(MpsseAnswers, SilentEngineFailsInitialisationWithinItsBound)
{
    sim::Scenario s = sim::defaultScenario();
    s.bridges[0].engineSilent = true;
    SimBoard board(s);
    ASSERT_TRUE(board.openA());
    const int64_t before = board.clock.nowMicros();

    EXPECT_FALSE(board.engine().InitMpsseI2c());

    EXPECT_LE(board.clock.nowMicros() - before, hw::MpsseEngine::SyncTimeoutMicros + 10'000);
}

TEST(MpsseAnswers, EngineFallingSilentEndsTransfersAtTheFirstLostAnswer)
{
    SimBoard board;
    ASSERT_TRUE(board.start());
    board.attach(0xD0, 2);
    board.channelA().setEngineSilent(true);

    for (int op = 0; op < 4; ++op) {
        SCOPED_TRACE(op);
        const int64_t before = board.clock.nowMicros();
        uint8_t value = 0x99;
        bool ok = true;
        if (op == 0)
            ok = board.i2c().ReadDemodRegister(0xD0, 0xF000, value);
        else if (op == 1)
            ok = board.i2c().WriteDemodRegister(0xD0, 0xF000, 1);
        else if (op == 2)
            ok = board.i2c().I2cWriteSingleByte(0x4E, 1);
        else
            ok = board.gpio().ReadHighGpio().has_value();
        EXPECT_FALSE(ok);
        if (op == 0) {
            EXPECT_EQ(value, 0);
        }
        // One answer's time-out, not one per retry.
        EXPECT_LE(board.clock.nowMicros() - before, 2 * hw::MpsseEngine::AnswerTimeoutMicros);
    }
}

TEST(MpsseAnswers, VanishedDeviceFailsAtOnce)
{
    SimBoard board;
    ASSERT_TRUE(board.start());
    board.attach(0xD0, 2);
    board.library->board().bridge(0).unplug();
    const int64_t before = board.clock.nowMicros();
    uint8_t value = 0;
    EXPECT_FALSE(board.i2c().ReadDemodRegister(0xD0, 0xF000, value));
    EXPECT_FALSE(board.engine().InitMpsseI2c());
    EXPECT_LT(board.clock.nowMicros() - before, 10'000);
}

// Stray answer bytes (0xFA and 0xAA read as acknowledges) must never reach a transfer.
TEST(MpsseAnswers, StaleBytesAroundTheSynchronisationAreDropped)
{
    for (int64_t at : {int64_t{0}, int64_t{300}, int64_t{1500}}) {
        SCOPED_TRACE(at);
        sim::Scenario s = sim::defaultScenario();
        s.bridges[0].staleAnswers = {0xFA, 0xAA, 0xFA, 0xAA, 0x00};
        s.bridges[0].staleAnswersAtMicros = at;
        SimBoard board(s);
        ASSERT_TRUE(board.start());
        uint32_t waiting = 99;
        ASSERT_EQ(board.library->queueStatus(board.devices->DeviceHandleA, waiting), d2xx::status::ok);
        EXPECT_EQ(waiting, 0u);
        // Nothing at 0xD0: the write must see no acknowledge.
        EXPECT_FALSE(board.i2c().WriteDemodRegister(0xD0, 0xF000, 1));
    }
}

// A stray byte that turns up in the receive queue at any moment of a run of register transfers, at
// either cost of a USB transfer: it reads as an acknowledge (0x00) or as a refusal and a data byte
// (0xA5). No read may report a wrong value, and no byte may reach the device out of place (a resent
// register byte would become a write), so the device sees the one intended write and nothing else.
TEST(MpsseAnswers, StrayByteAtAnyMomentIsNeverTakenForAnAnswer)
{
    constexpr uint16_t readReg = 0xF100;
    constexpr uint16_t writeReg = 0xF536;
    const auto transfers = [&](SimBoard& board, int& wrong) {
        uint8_t first = 0, second = 0;
        const bool read1 = board.i2c().ReadDemodRegister(0xD0, readReg, first);
        const bool written = board.i2c().WriteDemodRegister(0xD0, writeReg, 0x3C);
        const bool read2 = board.i2c().ReadDemodRegister(0xD0, readReg, second);
        wrong += (read1 && first != 0x5A) + (read2 && second != 0x5A);
        return read1 && written && read2;
    };
    // Byte by byte the reader counts the bytes; with each transaction sent whole, the answer's end mark
    // must be where it belongs, else the transaction is done again byte by byte.
    for (const bool batched : {false, true})
    for (int64_t roundTrip : {int64_t{0}, int64_t{125}}) {
        // Where the transfers lie, counted from the engine's entry into MPSSE mode (the stray's clock).
        int64_t from = 0, to = 0;
        {
            sim::Scenario s = sim::defaultScenario();
            s.bridges[0].usbRoundTripMicros = roundTrip;
            SimBoard board(s, batched);
            const int64_t entry = board.clock.nowMicros();
            ASSERT_TRUE(board.start());
            board.attach(0xD0, 2)->setReg(readReg, 0x5A);
            from = board.clock.nowMicros() - entry - 50;
            int wrong = 0;
            ASSERT_TRUE(transfers(board, wrong));
            to = board.clock.nowMicros() - entry + 50;
        }
        for (uint8_t stray : {uint8_t{0x00}, uint8_t{0xA5}, uint8_t{0xFA}}) {
            int wrong = 0, failed = 0, misplaced = 0;
            // Every wait and every transfer lasts a multiple of 5 us, so arrivals 5 us apart meet every
            // order of events there is.
            for (int64_t at = from; at <= to; at += 5) {
                sim::Scenario s = sim::defaultScenario();
                s.bridges[0].usbRoundTripMicros = roundTrip;
                s.bridges[0].staleAnswers = {stray};
                s.bridges[0].staleAnswersAtMicros = at;
                SimBoard board(s, batched);
                ASSERT_TRUE(board.start());
                auto demod = board.attach(0xD0, 2);
                demod->setReg(readReg, 0x5A);
                failed += !transfers(board, wrong);
                for (const auto& [reg, value] : demod->writes())
                    misplaced += reg != writeReg || value != 0x3C;
                misplaced += demod->writes().empty();
            }
            SCOPED_TRACE(::testing::Message() << (batched ? "whole, " : "byte by byte, ") << "round trip " << roundTrip << " us, stray " << int{stray}
                                            << ", arrivals " << from << ".." << to);
            EXPECT_EQ(wrong, 0);
            EXPECT_EQ(misplaced, 0);
            // One stray costs a transaction, never the transfer.
            EXPECT_EQ(failed, 0);
        }
    }
}

// An answer that comes after the reader gave up on it is gone with the purge: the next transfer finds an
// empty queue and costs what it costs on a quiet bus.
TEST(MpsseAnswers, AnswerGivenUpOnIsPurged)
{
    SimBoard board;
    ASSERT_TRUE(board.start());
    board.attach(0xD0, 2)->setReg(0xF100, 0x5A);
    uint8_t value = 0;
    ASSERT_TRUE(board.i2c().ReadDemodRegister(0xD0, 0xF100, value));
    const uint64_t quietCost = board.channelA().usbCounters().total();

    // The pins' answer (no send-immediate) waits for a latency timer longer than the reader waits.
    ASSERT_EQ(board.devices->SetLatencyTimerA(100), d2xx::status::ok);
    EXPECT_FALSE(board.gpio().ReadHighGpio());
    board.clock.advance(200'000);
    uint32_t waiting = 99;
    ASSERT_EQ(board.library->queueStatus(board.devices->DeviceHandleA, waiting), d2xx::status::ok);
    EXPECT_EQ(waiting, 0u);

    board.channelA().resetUsbCounters();
    value = 0;
    EXPECT_TRUE(board.i2c().ReadDemodRegister(0xD0, 0xF100, value));
    EXPECT_EQ(value, 0x5A);
    EXPECT_EQ(board.channelA().usbCounters().total(), quietCost);
}

TEST(MpsseAnswers, ReaderPollsAgainUntilTheLatencyTimerReleasesTheAnswer)
{
    SimBoard board;
    ASSERT_TRUE(board.start());
    hw::MpsseEngine& e = board.engine();
    std::lock_guard lock(e.I2cLock);
    e.ClearMpsseQueue();
    e.QueueMpsseByte(0x83); // no send-immediate: the answer waits for the 1 ms latency timer
    ASSERT_TRUE(e.FlushMpsseQueue());
    const int64_t before = board.clock.nowMicros();
    uint8_t value = 0;
    ASSERT_TRUE(e.ReadMpsseResponse(&value, 8));
    EXPECT_EQ(value, board.channelA().highPins());
    EXPECT_GE(board.clock.nowMicros() - before, 1000);
    EXPECT_FALSE(e.answerLost());
}

} // namespace
} // namespace ondrel::testing
