// Front-end detection over simulated modules: the kind taken, its constants, the log and the write test.
#include "front_end_fixture.h"

#include <gtest/gtest.h>

namespace ondrel::testing {
namespace {

using Lines = std::vector<std::string>;

// The expected lines are compared as whole strings, so the thirteen leading spaces count.
const std::string header = std::string(13, ' ') + "------ NIM and Demodulator detection  ------";
const std::string noD0 = "Demodulator chip not found, we got value :";
// The names follow the probed address, not the text: the lines for 0xD2 and 0xD6 are identical
// because an STV0910 is expected at both.
const std::string noD2 = "STV0910 not found, we got value :";
const std::string noD4 = "STV0903 not found, we got value :";
const std::string noD6 = "STV0910 not found, we got value :";
// 255 is the 0xFF written to 0xF536 and read back. A chip that returns 0x7E instead gives the
// failure text with 126.
const std::string ok = "writing test OK:255";

// The state that detection must leave behind, checked even when it returns false. A bandwidth
// maximum of -1 means that none was set.
struct Expected {
    uint8_t kind;
    uint8_t address;
    uint32_t crystal;
    uint16_t offset;
    uint32_t rangeMin, rangeMax;
    int bandWidthMaximum;
};
// Nothing taken: the start values.
constexpr Expected untouched{0, 0, 16'000'000, 0, 0, 0, -1};

struct DetectionCase {
    const char* name;
    sim::FrontEndSetup setup;
    bool found;
    Expected expected;
    Lines lines;
};

// An argument left at -1 keeps the simulated module's normal behaviour: its own identity, no
// second chip, and read-back of what was written. In an identity byte the high four bits are the
// chip_ident and the low four the release, so 0x51 is logged as $5 and $1.
sim::FrontEndSetup Setup(int kind, int identity = -1, int secondAddress = -1, int secondIdentity = -1,
                         int readback = -1)
{
    return {kind, identity, secondAddress, secondIdentity, readback};
}

class Detection : public ::testing::TestWithParam<DetectionCase> {};

// Runs once for each row of the table below, on a new board, and compares the return value, the
// complete log, the stored constants and the bus traffic.
TEST_P(Detection, TakesTheModuleAndLogs)
{
    const DetectionCase& c = GetParam();
    FrontEndBoard b(c.setup);

    EXPECT_EQ(b.init->DetectDemodulateur(), c.found);

    EXPECT_EQ(b.memo, c.lines);
    const Expected& e = c.expected;
    // These values do not depend on the return value: when the write test fails, the kind and its
    // constants remain stored although the detection reports false.
    EXPECT_EQ(b.state.NimKind, e.kind);
    EXPECT_EQ(b.demod->DemodI2cAddress, e.address);
    EXPECT_EQ(b.demod->DemodCrystal, e.crystal);
    EXPECT_EQ(b.demod->DemodPathOffset, e.offset);
    EXPECT_EQ(b.state.TuningRangeMin, e.rangeMin);
    EXPECT_EQ(b.state.TuningRangeMax, e.rangeMax);
    // The minimum symbol rate is the same 65,000 for each kind in the table, so it is derived here
    // and has no column.
    EXPECT_EQ(b.state.MinSymbolRate, e.kind == 0 ? 0u : 65'000u);
    EXPECT_EQ(b.bandWidthMaximum, e.bandWidthMaximum);
    // Nothing is ever written to the general-call address, and only a found chip gets the write test.
    for (const Access& a : b.accesses()) {
        // Together the two checks also cover the cases where nothing is taken. There the expected
        // address is 0, so a write would have to go to 0x00 to pass the second check and would
        // then fail the first; no write at all can pass.
        EXPECT_NE(a.device, 0x00);
        if (a.write) {
            EXPECT_EQ(a.device, e.address) << a;
        }
    }
}

// The probes run in the order 0xD0, 0xD2, 0xD4, 0xD6, and the log shows where they stop. A chip
// taken at 0xD0 does not end them: 0xD2 is still asked, which is why Kind1 and Kind2 log noD2
// before the write test and why the dual-chip module can replace the first find. A chip taken at
// 0xD2 or 0xD4 ends the probing. The address also decides the name: identity 0x51 is an STV0913 at
// 0xD0, an STV0910 at 0xD2 and 0xD6, and not accepted at 0xD4.
INSTANTIATE_TEST_SUITE_P(
    Modules, Detection,
    ::testing::Values(
        DetectionCase{"Kind1", Setup(1), true, {1, 0xD0, 16'000'000, 0, 650'000, 2'600'000, 31},
                      {header, "Demodulator Identification : chip_ident($2), release($0).",
                       "Demodulator found: STV0903", noD2, ok}},
        DetectionCase{"Kind2", Setup(2), true, {2, 0xD0, 16'000'000, 0, 650'000, 2'600'000, 44},
                      {header, "Demodulator Identification : chip_ident($5), release($1).",
                       "Demodulator found: STV0913", noD2, ok}},
        DetectionCase{"Kind3", Setup(3), true, {3, 0xD4, 27'000'000, 0, 950'000, 2'150'000, 31},
                      {header, noD0, noD2, "STV0903 Identification correct : chip_ident($2), release($0).", ok}},
        DetectionCase{"Kind5", Setup(5), true, {5, 0xD2, 30'000'000, 0x200, 144'000, 2'450'000, 31},
                      {header, noD0, "STV0910 Identification correct : chip_ident($5), release($1).", ok}},
        DetectionCase{"Kind7", Setup(7), true, {7, 0xD6, 30'000'000, 0x200, 650'000, 2'600'000, 44},
                      {header, noD0, noD2, noD4, "STV0910 Identification correct : chip_ident($5), release($1).", ok}},
        // Chips at 0xD0 and 0xD2: the dual-chip module wins.
        DetectionCase{"TwoChips", Setup(5, -1, 0xD0, 0x51), true, {5, 0xD2, 30'000'000, 0x200, 144'000, 2'450'000, 31},
                      {header, "Demodulator Identification : chip_ident($5), release($1).",
                       "Demodulator found: STV0913", "STV0910 Identification correct : chip_ident($5), release($1).",
                       ok}},
        // An identity the receiver does not know is not a front end.
        DetectionCase{"UnknownIdentity", Setup(1, 0x33), false, untouched,
                      {header, "Demodulator Identification : chip_ident($3), release($3).",
                       "Demodulator not supported, identity $33: not used", noD2, noD4, noD6}},
        // At every address: an identity that is not the chip expected there is not taken, and the
        // probing goes on.
        DetectionCase{"UnknownIdentityAtD2", Setup(5, 0x52), false, untouched,
                      {header, noD0, "Demodulator not supported, identity $52: not used", noD4, noD6}},
        DetectionCase{"UnknownIdentityAtD4", Setup(3, 0x51), false, untouched,
                      {header, noD0, noD2, "Demodulator not supported, identity $51: not used", noD6}},
        DetectionCase{"UnknownIdentityAtD6", Setup(7, 0xA3), false, untouched,
                      {header, noD0, noD2, noD4, "Demodulator not supported, identity $a3: not used"}},
        DetectionCase{"UnknownIdentityAtD2BesideAKnownOneAtD4", Setup(3, -1, 0xD2, 0x20), true,
                      {3, 0xD4, 27'000'000, 0, 950'000, 2'150'000, 31},
                      {header, noD0, "Demodulator not supported, identity $20: not used",
                       "STV0903 Identification correct : chip_ident($2), release($0).", ok}},
        DetectionCase{"UnknownIdentityBesideTheDualChip", Setup(5, -1, 0xD0, 0x33), true,
                      {5, 0xD2, 30'000'000, 0x200, 144'000, 2'450'000, 31},
                      {header, "Demodulator Identification : chip_ident($3), release($3).",
                       "Demodulator not supported, identity $33: not used",
                       "STV0910 Identification correct : chip_ident($5), release($1).", ok}},
        DetectionCase{"IdentityZero", Setup(5, 0), false, untouched, {header, noD0, noD2, noD4, noD6}},
        DetectionCase{"NothingAnswers", Setup(0), false, untouched, {header, noD0, noD2, noD4, noD6}},
        // Identified, but the chip does not keep what is written: not a working front end.
        DetectionCase{"WriteTestMismatch", Setup(5, -1, -1, -1, 0x7E), false,
                      {5, 0xD2, 30'000'000, 0x200, 144'000, 2'450'000, 31},
                      {header, noD0, "STV0910 Identification correct : chip_ident($5), release($1).",
                       "writing test failed: 126"}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(DetectionSteps, ProbesPausesResetsThenWriteTests)
{
    FrontEndBoard b(Kind(5));
    const int64_t start = b.clock.nowMicros();
    // Start-up may have switched the outputs already; with the history emptied, only the
    // detection's own changes are counted.
    b.channelA().clearGpioHistory();
    ASSERT_TRUE(b.init->DetectDemodulateur());

    // Four 5 ms pauses, the 10 ms reset pulse and 10 ms after it.
    EXPECT_GE(b.clock.nowMicros() - start, 4 * 5'000 + 10'000 + 10'000);
    // Exactly two changes: the reset line goes on, then off again. The 40 ms minimum above
    // includes the time it is held and the time after its release.
    const auto history = b.channelA().gpioHistory();
    ASSERT_EQ(history.size(), 2u);
    EXPECT_TRUE(history[0].outputs.frontEndReset);
    EXPECT_FALSE(history[1].outputs.frontEndReset);
    // The demodulator saw the write test and nothing else written.
    EXPECT_EQ(b.frontEnd().demodulator->writes(), (std::vector<std::pair<uint16_t, uint8_t>>{{0xF536, 0xFF}}));
    // The identity is read once, and the write test follows on the same address. The probe of
    // 0xD0, where this module has no chip, leaves no entry in this list.
    const std::vector<Access> expected = {R(0xD2, 0xF100, 0x51), W(0xD2, 0xF536, 0xFF), R(0xD2, 0xF536, 0xFF)};
    EXPECT_EQ(b.accesses(), expected);
}

// The first pause comes after the probe of 0xD0, so the log ends with that probe's line. The chip
// at 0xD2 would have been found, but a failed pause gives up the whole detection instead of moving
// on to the next address.
TEST(DetectionSteps, AFailedPauseEndsTheDetection)
{
    FrontEndBoard b(Kind(5));
    b.clock.setPrecise(false);
    EXPECT_FALSE(b.init->DetectDemodulateur());
    EXPECT_EQ(b.memo, (Lines{header, noD0}));
    EXPECT_EQ(b.state.NimKind, 0);
    EXPECT_TRUE(b.accesses().empty()); // 0xD2 was never asked
}

// A write that the chip refuses has its own text, separate from the "writing test failed" line for
// a value that reads back wrong. Only the last line is compared, since the lines before it are
// covered by the table.
TEST(DetectionSteps, AFailedWriteTestWriteIsReported)
{
    FrontEndBoard b(Kind(5));
    b.frontEnd().demodulator->refuseWrites(0xF536);
    EXPECT_FALSE(b.init->DetectDemodulateur());
    EXPECT_EQ(b.memo.back(), "Write_register function failure");
}

} // namespace
} // namespace ondrel::testing
