// Bringing a detected module up: the demodulator's initial register set by kind, the tuner probe, the
// stream output set-up and the tuner-controller preset, with their log lines and failures.
#include "front_end_fixture.h"

#include "hardware/regmaps/init_sequences.h"

#include <gtest/gtest.h>

namespace ondrel::testing {
namespace {

using Lines = std::vector<std::string>;
using Writes = std::vector<std::pair<uint16_t, uint8_t>>;

const std::string initLine = "initializing STV0903STV/0913/0910";

Writes Sequence(std::span<const hw::RegisterWrite> sequence)
{
    Writes w;
    for (const hw::RegisterWrite& r : sequence)
        w.emplace_back(r.address, r.value);
    return w;
}

// A board whose module was detected; the log and the bus record start after the detection.
struct Detected : FrontEndBoard {
    explicit Detected(const sim::FrontEndSetup& setup) : FrontEndBoard(setup)
    {
        EXPECT_TRUE(init->DetectDemodulateur());
        memo.clear();
        channelA().clearBusLog();
        frontEnd().demodulator->clearWrites();
    }
    Writes demodWrites() { return frontEnd().demodulator->writes(); }
};

TEST(InitDemod, WritesTheInitialSetOfEachKind)
{
    const Writes stv0913After = {{0xFA86, 0x14}, {0xF12A, 0x34}, {0xF1B6, 0x02}, {0xF11C, 0x00},
                                 {0xF453, 0x1E}, {0xF492, 0x02}, {0xFF11, 0x80}, {0xFF11, 0x00}};
    Writes stv0913 = Sequence(hw::Stv0913InitSequence());
    stv0913.insert(stv0913.end(), stv0913After.begin(), stv0913After.end());
    Writes stv0910 = Sequence(hw::Stv0910InitSequence());
    stv0910.emplace_back(0xF416, 0x1F); // path 1 stopped

    const struct {
        int kind;
        Writes writes;
        std::string line;
    } cases[] = {
        {1, Sequence(hw::Stv0903InitSequence()), "STV0903 init OK"},
        {2, stv0913, "STV0913 init OK"},
        {3, Sequence(hw::Stv0903InitSequence()), "STV0903 init OK"},
        {5, stv0910, "STV0910 init OK"},
        {7, stv0910, "STV0910 init OK"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        Detected b(Kind(c.kind));
        b.init->InitDemod();
        EXPECT_EQ(b.memo, (Lines{initLine, c.line}));
        EXPECT_EQ(b.demodWrites(), c.writes);
    }
}

TEST(InitDemod, NoModuleWritesNothing)
{
    FrontEndBoard b(Kind(5)); // present but not detected: NimKind is 0
    b.init->InitDemod();
    EXPECT_EQ(b.memo, (Lines{initLine}));
    EXPECT_TRUE(b.frontEnd().demodulator->writes().empty());
}

TEST(InitDemod, AFailedSequenceIsReportedAndPathOneStillStops)
{
    Detected b(Kind(5));
    const uint16_t refused = hw::Stv0910InitSequence()[100].address;
    b.frontEnd().demodulator->refuseWrites(refused);
    b.init->InitDemod();
    EXPECT_EQ(b.memo, (Lines{initLine, "STV0910 init ERROR"}));
    // Every write before the refused one reached the chip, the refused one never did, and path 1 was
    // stopped last. The writes after the refused one in the same USB write went over the bus with it (a
    // run sends up to a dozen in one write): a few of them reached the chip too.
    const Writes writes = b.demodWrites();
    ASSERT_GE(writes.size(), 101u);
    EXPECT_LE(writes.size(), 101u + 12);
    for (size_t k = 0; k < 100; ++k)
        EXPECT_EQ(writes[k].first, hw::Stv0910InitSequence()[k].address) << k;
    EXPECT_EQ(writes.back(), (std::pair<uint16_t, uint8_t>{0xF416, 0x1F}));
}

TEST(InitDemod, Stv0913FollowUpStopsAtTheFirstFailure)
{
    Detected b(Kind(2));
    b.frontEnd().demodulator->refuseWrites(0xF12A); // also in the sequence itself
    b.init->InitDemod();
    EXPECT_EQ(b.memo, (Lines{initLine, "STV0913 init ERROR", "STV0913 init ERROR at register $F12A"}));
    EXPECT_EQ(b.demodWrites().back(), (std::pair<uint16_t, uint8_t>{0xFA86, 0x14}));
    // The sequence up to the refused register, the writes after it in that USB write (a run sends up to a
    // dozen in one), then nothing more but GENCFG of the follow-up.
    const size_t before = [] {
        size_t n = 0;
        for (const auto& w : hw::Stv0913InitSequence()) {
            if (w.address == 0xF12A)
                break;
            ++n;
        }
        return n;
    }();
    EXPECT_GE(b.demodWrites().size(), before + 1);
    EXPECT_LE(b.demodWrites().size(), before + 12);
}

TEST(InitSTV0903TS, SetsUpThePathInUseAndPulsesTheReset)
{
    const struct {
        int kind;
        int item;
        std::vector<Access> accesses;
    } cases[] = {
        {5, 0, {W(0xD2, 0xF373, 0x00), W(0xD2, 0xF372, 0x80), W(0xD2, 0xF370, 0xB0), R(0xD2, 0xF372, 0x80),
                W(0xD2, 0xF372, 0x80), W(0xD2, 0xF372, 0x81), W(0xD2, 0xF372, 0x80)}},
        {5, 1, {W(0xD2, 0xF373, 0x00), W(0xD2, 0xF372, 0x82), W(0xD2, 0xF370, 0xB0), R(0xD2, 0xF372, 0x82),
                W(0xD2, 0xF372, 0x82), W(0xD2, 0xF372, 0x83), W(0xD2, 0xF372, 0x82)}},
        {1, 0, {W(0xD0, 0xF573, 0x00), W(0xD0, 0xF572, 0x80), W(0xD0, 0xF570, 0xB0), R(0xD0, 0xF572, 0x80),
                W(0xD0, 0xF572, 0x80), W(0xD0, 0xF572, 0x81), W(0xD0, 0xF572, 0x80)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind * 10 + c.item);
        Detected b(Kind(c.kind));
        b.tsErrorBitItem = c.item;
        const int64_t start = b.clock.nowMicros();
        b.init->InitSTV0903TS();
        EXPECT_EQ(b.accesses(), c.accesses);
        EXPECT_GE(b.clock.nowMicros() - start, 50'000);
        EXPECT_TRUE(b.memo.empty());
    }
}

TEST(InitSTV0903TS, AFailedStepEndsTheSetUpWithAnErrorLine)
{
    Detected b(Kind(5));
    b.frontEnd().demodulator->refuseWrites(0xF370);
    b.init->InitSTV0903TS();
    EXPECT_EQ(b.accesses(), (std::vector<Access>{W(0xD2, 0xF373, 0x00), W(0xD2, 0xF372, 0x80)}));
    EXPECT_EQ(b.memo, (Lines{"TS output init ERROR"}));
}

TEST(DetectSynthesizer, ProbesTheTunersOfEachKind)
{
    const std::string header = std::string(17, ' ') + "------ Synthesizer detection ------";
    const std::string found = "Synthesizer found by reading in  a register ";
    const struct {
        int kind;
        Lines lines;
    } cases[] = {
        {1, {header, found + "95"}},
        {2, {header, found + "8"}},
        {3, {header, found + "1"}},
        {5, {header, found + "117"}},
        {7, {header, found + "8", "2nd " + found + "8"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        Detected b(Kind(c.kind));
        b.init->detectsynthetiseur();
        EXPECT_EQ(b.memo, c.lines);
        EXPECT_FALSE(b.frontEnd().demodulator->repeaterOpen()); // closed again
    }
}

TEST(DetectSynthesizer, TunersThatDoNotAnswer)
{
    Detected b(Kind(7));
    b.channelA().setNackFaults({{0xC0, 0, -1}, {0xC6, 0, -1}});
    b.init->detectsynthetiseur();
    EXPECT_EQ(b.memo, (Lines{std::string(17, ' ') + "------ Synthesizer detection ------",
                             "Synthesizer not found : error ", "2nd Synthesizer not found : error "}));
}

TEST(TunerControllerPreset, WritesTheFrequencyAndReportsAFailure)
{
    Detected b(Kind(1));
    b.init->EcritSTV0903TunerFreq1255MhzBW10Mhz();
    EXPECT_EQ(b.demodWrites(), (Writes{{0xF4E9, 0x4E}, {0xF4EA, 0x70}, {0xF4EB, 10}}));
    EXPECT_TRUE(b.memo.empty());

    b.frontEnd().demodulator->refuseWrites(0xF4EA);
    b.init->EcritSTV0903TunerFreq1255MhzBW10Mhz();
    EXPECT_EQ(b.memo, (Lines{" problem writing freq in STV0903"}));
}

TEST(InitLed, ClearsTheLockLeds)
{
    FrontEndBoard b(Kind(5));
    b.init->InitLed();
    EXPECT_EQ(b.lockLedClears, 1);
    EXPECT_TRUE(b.accesses().empty());
}

} // namespace
} // namespace ondrel::testing
