// The register routines that read or write their registers as one run, on an engine that sends each
// transaction whole beside one that goes byte by byte: the same bus (conditions, bytes, acknowledges and
// held line states) and the same results; and when the demodulator stops answering after some of the
// transactions, the same results and the same outputs left behind.
#include "demod_fixture.h"

#include "hardware/demod_rates.h"
#include "hardware/demod_signal.h"
#include "hardware/demod_status.h"
#include "hardware/signal_measurements.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace ondrel::testing {
namespace {

// The STV0910 that answers its write address for the first `transactions` transactions only (-1: always):
// from then on every transaction is refused at its address.
struct GivingOut final : sim::I2cDevice {
    GivingOut(std::shared_ptr<sim::Demodulator> c, int transactions) : chip(std::move(c)), left(transactions) {}
    bool answers(bool read) override
    {
        // Only write addresses are counted, so the read half of a register read costs nothing.
        // Once the count is 0 it stays there and every retry is refused too; -1 meets neither test
        // and never runs out.
        if (!read && left == 0)
            return false;
        if (!read && left > 0)
            --left;
        return chip->answers(read);
    }
    void start(bool read) override { chip->start(read); }
    bool write(uint8_t byte) override { return chip->write(byte); }
    uint8_t read() override { return chip->read(); }
    void stop() override { chip->stop(); }

    std::shared_ptr<sim::Demodulator> chip;
    int left;
};

// A routine's result first, then its outputs (each starting from a value no register gives).
using Outputs = std::vector<int64_t>;

// One routine behind a common signature, so that the same entry can run on several boards and its
// results can be compared as plain numbers.
struct RunRoutine {
    const char* name;
    std::function<Outputs(hw::Demod&)> run;
};

const RunRoutine routines[] = {
    {"status",
     [](hw::Demod& d) {
         hw::DemodStatus s{0xA1, 0xA2, 0xA3, 0xA4, 0xA5};
         const bool ok = hw::ReadDemodStatus(d, s);
         return Outputs{ok, s.dmdState, s.dStatus, s.vStatusVit, s.pdelStatus1, s.tsStatus};
     }},
    {"error counters",
     [](hw::Demod& d) {
         // The counters have three bytes, so 1 << 30 lies above any count they can give and marks
         // an output left alone.
         uint32_t first = 1u << 30, second = 1u << 30;
         const bool ok = hw::ReadErrorCounters(d, first, second);
         return Outputs{ok, first, second};
     }},
    {"error counter set-up", [](hw::Demod& d) { return Outputs{hw::WriteErrorCounterControl(d, 0x31, 0xC0)}; }},
    {"carrier offset",
     [](hw::Demod& d) {
         int32_t khz = -1'000'000;
         const bool ok = hw::ReadCarrierOffset(d, 5, khz);
         return Outputs{ok, khz};
     }},
    {"found symbol rate",
     [](hw::Demod& d) {
         std::array<uint8_t, 4> sfr{0xEE, 0xEE, 0xEE, 0xEE};
         uint32_t rate = 1;
         int32_t offset = -1'000'000;
         const bool ok = hw::ReadSymbolRatePath2(d, sfr, rate, offset);
         // Of the four bytes the first and the last are compared, the two ends of the run.
         return Outputs{ok, sfr[0], sfr[3], rate, offset};
     }},
    {"timing lock",
     [](hw::Demod& d) {
         int16_t value = -32768;
         const bool ok = hw::ReadTimingLock(d, value);
         return Outputs{ok, value};
     }},
    {"IQ power",
     [](hw::Demod& d) {
         uint8_t i = 0xEE, q = 0xEE;
         const bool ok = hw::ReadIqPower(d, i, q);
         return Outputs{ok, i, q};
     }},
    {"DC offsets",
     [](hw::Demod& d) {
         int32_t i = -1'000'000, q = -1'000'000;
         const bool ok = hw::ReadDcOffsets(d, i, q);
         return Outputs{ok, i, q};
     }},
    {"equaliser taps",
     [](hw::Demod& d) {
         std::array<int32_t, 8> taps;
         taps.fill(-1'000'000);
         const bool ok = hw::ReadEqualizerTaps(d, taps);
         Outputs out{ok};
         out.insert(out.end(), taps.begin(), taps.end());
         return out;
     }},
    {"RF level",
     [](hw::Demod& d) {
         uint16_t raw = 0xEEEE;
         int32_t level = -1'000'000;
         const bool ok = hw::ReadAgc1Level(d, 5, raw, level);
         return Outputs{ok, raw, level};
     }},
    {"AGC2 gain",
     [](hw::Demod& d) {
         int32_t upper = -1'000'000, lower = -1'000'000, gain = -1'000'000;
         uint16_t integrator = 0xEEEE;
         const bool ok = hw::ReadAgc2Gain(d, 5, 250, 87, upper, lower, gain, integrator);
         return Outputs{ok, upper, lower, gain, integrator};
     }},
    {"C/N",
     [](hw::Demod& d) {
         uint16_t mean = 0xEEEE;
         int32_t cn = -1'000'000;
         const bool ok = hw::ReadCnDvbS2Stv0910(d, mean, cn);
         return Outputs{ok, mean, cn};
     }},
    {"stream bit rate",
     [](hw::Demod& d) {
         uint32_t bits = 1;
         const bool ok = hw::ReadTsBitrate(d, bits);
         return Outputs{ok, bits};
     }},
};

// What one run leaves to compare. The members are copies, so they outlive the board that produced
// them.
struct Seen {
    Outputs outputs;
    std::vector<sim::I2cEvent> events;
    std::vector<sim::LineState> lines;
};

// Each call builds a new board, chip and demod, so no run sees registers or log entries left by
// another. `whole` picks the engine, `transactions` how long the chip goes on answering.
Seen RunOnBoard(const RunRoutine& routine, bool whole, int transactions)
{
    SimBoard board(sim::defaultScenario(), whole);
    EXPECT_TRUE(board.start());
    auto chip = std::make_shared<sim::Demodulator>(sim::DemodChip::Stv0910);
    // Path 2's registers, each with a value of its own.
    for (uint16_t reg = 0xF200; reg < 0xF400; ++reg)
        chip->setReg(reg, static_cast<uint8_t>(reg * 7 + 3));
    board.channelA().attach(0xD2, std::make_shared<GivingOut>(chip, transactions));
    // Has to be on before the routine runs, or the line log would lack its states.
    board.channelA().setRecordLines(true);
    hw::Demod demod{board.i2c(), board.gpio()};
    demod.DemodI2cAddress = 0xD2;
    demod.DemodPathOffset = hw::Stv0910Path2Offset;
    // Braces evaluate from left to right, so the routine has run before the two logs are copied.
    // Another member order would take the logs too early.
    Seen seen{routine.run(demod), board.channelA().busLog(), board.channelA().lineLog()};
    // This holds for the refused runs too: a demodulator that does not answer puts no message on
    // the board.
    EXPECT_TRUE(board.messages.empty());
    return seen;
}

TEST(DemodRuns, SameBusAndResultsWholeOrByteByByte)
{
    for (const RunRoutine& routine : routines) {
        SCOPED_TRACE(routine.name);
        const Seen byByte = RunOnBoard(routine, false, -1);
        const Seen whole = RunOnBoard(routine, true, -1);
        // Equal outputs could also mean that both runs failed in the same way, so the routine's
        // own result, the first entry, is checked by itself.
        EXPECT_EQ(byByte.outputs.front(), 1) << "every transaction answered";
        EXPECT_EQ(whole.outputs, byByte.outputs);
        // Two empty logs would compare equal as well, so the log has to hold something.
        EXPECT_GT(byByte.events.size(), 5u);
        EXPECT_TRUE(whole.events == byByte.events);
        EXPECT_TRUE(whole.lines == byByte.lines);
    }
}

TEST(DemodRuns, ADemodulatorThatStopsAnsweringLeavesTheSameOutputs)
{
    for (const RunRoutine& routine : routines)
        for (const int transactions : {0, 1, 2, 4, 6}) {
            SCOPED_TRACE(std::string(routine.name) + " after " + std::to_string(transactions));
            // 0 refuses the very first transaction, the higher counts let a routine get part of
            // the way, and one that needs fewer transactions simply finishes. Only the outputs are
            // compared here, not the bus.
            EXPECT_EQ(RunOnBoard(routine, true, transactions).outputs, RunOnBoard(routine, false, transactions).outputs);
        }
}

} // namespace
} // namespace ondrel::testing
