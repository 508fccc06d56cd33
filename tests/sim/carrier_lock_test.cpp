// The simulated carrier's lock: the boards of kinds 1, 2, 3, 5 and 7 set up through raw register writes,
// the tuner drivers and the GPIO lines in virtual time. DVB-S and DVB-S2 carriers lock; every broken
// condition keeps the lock away; a change that breaks it unlocks until the next start code.
#include "carrier_board.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

namespace ondrel::testing {
namespace {

constexpr uint32_t rate = 2'000'000;

// Sets the board up for its first carrier and starts a search.
bool tuneTo(CarrierBoard& b, const sim::CarrierSetup& c, bool s2 = true, bool s = true)
{
    return b.tune(c.frequencyKhz, c.input) && b.symbolRate(c.symbolRate, s2, s) && b.lnb(c.input, c.lnbVolts, c.tone) &&
           b.search();
}

TEST(SimCarrierLock, DvbSAndDvbS2CarriersLockOnEveryKind)
{
    for (int kind : {1, 2, 3, 5, 7})
        for (bool s2 : {true, false}) {
            SCOPED_TRACE("kind " + std::to_string(kind) + (s2 ? " DVB-S2" : " DVB-S"));
            CarrierBoard b(kind, {Carrier(s2)});
            ASSERT_TRUE(tuneTo(b, Carrier(s2)));
            EXPECT_EQ(b.status(), hw::DemodStatus{}) << "nothing before the lock time";
            b.waitForLock(rate);
            EXPECT_EQ(b.model().whyNotLocked(0), "");
            const hw::DemodStatus st = b.status();
            EXPECT_EQ(st.dmdState, s2 ? 0x40 : 0x60);
            EXPECT_EQ(st.dStatus, 0xE8);
            EXPECT_EQ(st.tsStatus, 0x81);
            EXPECT_EQ(st.pdelStatus1, s2 ? 0x83 : 0x00);
            EXPECT_EQ(st.vStatusVit, s2 ? 0x00 : 0x18);
        }
}

TEST(SimCarrierLock, TheLockComesAtItsTimesAfterTheStartCode)
{
    CarrierBoard b(5, {Carrier()});
    // The times to the microsecond: transfers without the bus's line time.
    b.channelA().setBusTime(false);
    ASSERT_TRUE(tuneTo(b, Carrier()));
    const int64_t start = b.clock.nowMicros(); // the start code was the last write
    auto statusAt = [&](int64_t micros) {
        b.clock.advance(start + micros - b.clock.nowMicros());
        return b.status();
    };
    // 10 ms + 40,000 symbols (20 ms at 2 MS/s) to the lock; the frame header shows half-way; the FEC and
    // the stream lock 20,000 symbols later.
    EXPECT_EQ(statusAt(19'900).dmdState, 0x00);
    EXPECT_EQ(statusAt(20'100).dmdState, 0x20);
    EXPECT_EQ(statusAt(29'000).dmdState, 0x20);
    const hw::DemodStatus locked = statusAt(30'100);
    EXPECT_EQ(locked.dmdState, 0x40);
    EXPECT_EQ(locked.tsStatus, 0x00);
    EXPECT_EQ(statusAt(39'000).tsStatus, 0x00); // (a status read takes some 0.4 ms)
    EXPECT_EQ(statusAt(40'100).tsStatus, 0x81);
}

struct Break {
    const char* what;
    std::function<bool(CarrierBoard&)> before; // applied after the set-up, before the start code
    sim::CarrierSetup carrier = Carrier();
    const char* reason; // part of what the model says keeps the lock away
};

TEST(SimCarrierLock, EachBrokenConditionKeepsTheLockAway)
{
    auto carrier = [](auto change) {
        sim::CarrierSetup c = Carrier();
        change(c);
        return c;
    };
    const Break breaks[] = {
        {"only DVB-S searched", [](CarrierBoard& b) { return b.symbolRate(rate, false, true); }, Carrier(),
         "standard"},
        {"the DVB-S start code", [](CarrierBoard& b) { return b.search(0x0A); }, Carrier(), "other standard"},
        {"tuned 8 MHz away", [](CarrierBoard& b) { return b.tune(1'263'000); }, Carrier(), "CFRLOW..CFRUP"},
        {"a 20 MS/s carrier in a 10 MHz filter",
         [](CarrierBoard& b) { return b.symbolRate(20'000'000); },
         carrier([](auto& c) { c.symbolRate = 20'000'000; }), "low-pass"},
        {"the symbol rate outside the window", [](CarrierBoard& b) { return b.symbolRate(2'200'000); }, Carrier(),
         "SFRLOW..SFRUP"},
        {"no symbol-rate scan, SFRINIT elsewhere",
         [](CarrierBoard& b) { return b.symbolRate(2'100'000) && b.demod->WritePath(0xF414, 0x89); }, Carrier(),
         "SFRINIT"},
        {"the DVB-S rate not allowed", [](CarrierBoard& b) { return hw::WritePunctureRates(*b.demod, 0x7B); },
         Carrier(false), "PRVIT"},
        {"C/N 2 dB under the threshold", nullptr, carrier([](auto& c) { c.cnDb = 2.0; }), "C/N"},
        {"level under -90 dBm", nullptr, carrier([](auto& c) { c.levelDbm = -91; }), "level"},
        {"no LNB supply", nullptr, carrier([](auto& c) { c.lnbVolts = 13; }), "LNB supply"},
        {"13 V where 18 V is asked",
         [](CarrierBoard& b) { return b.lnb('A', 13, false); },
         carrier([](auto& c) { c.lnbVolts = 18; }), "LNB supply"},
        {"no tone", [](CarrierBoard& b) { return b.lnb('A', 0, false); },
         carrier([](auto& c) { c.tone = true; }), "tone"},
        {"a tone not asked for", [](CarrierBoard& b) { return b.lnb('A', 0, true); }, Carrier(), "tone"},
        {"the tuner on input B", [](CarrierBoard& b) { return b.tune(1'255'000, 'B'); }, Carrier(), "input switch"},
        {"no master clock", [](CarrierBoard& b) { return b.demod->Write(0xF1B5, 0x00); }, Carrier(), "master clock"},
    };
    for (const Break& br : breaks) {
        SCOPED_TRACE(br.what);
        CarrierBoard b(5, {br.carrier});
        ASSERT_TRUE(b.tune(br.carrier.frequencyKhz) && b.symbolRate(br.carrier.symbolRate) && b.lnb('A', 0, false));
        if (br.carrier.lnbVolts == 18 || br.carrier.tone) { // all as the carrier asks but what `before` breaks
            ASSERT_TRUE(b.lnb('A', br.carrier.lnbVolts, br.carrier.tone));
        }
        if (br.before) {
            ASSERT_TRUE(br.before(b));
        }
        if (std::string(br.what) != "the DVB-S start code") {
            ASSERT_TRUE(b.search());
        }
        b.waitForLock(br.carrier.symbolRate);
        EXPECT_EQ(b.status(), hw::DemodStatus{});
        EXPECT_NE(b.model().whyNotLocked(0).find(br.reason), std::string::npos) << b.model().whyNotLocked(0);
    }
}

TEST(SimCarrierLock, OnlyAStartCodeAfter0x1FSearches)
{
    CarrierBoard b(5, {Carrier()});
    ASSERT_TRUE(b.demod->WritePath(0xF416, 0x1C)); // stopped, whatever the initial set started
    ASSERT_TRUE(b.tune(1'255'000) && b.symbolRate(rate));
    ASSERT_TRUE(b.demod->WritePath(0xF416, 0x15)); // no 0x1F before it
    b.waitForLock(rate);
    EXPECT_EQ(b.status().dStatus, 0x00);
    ASSERT_TRUE(b.search());
    b.waitForLock(rate);
    EXPECT_EQ(b.status().dStatus, 0xE8);
    // 0x1C stops the demodulator at once.
    ASSERT_TRUE(b.demod->WritePath(0xF416, 0x1C));
    EXPECT_EQ(b.status().dStatus, 0x00);
}

TEST(SimCarrierLock, ABrokenConditionUnlocksAndTheSearchGoesOnUntilAStop)
{
    sim::CarrierSetup c = Carrier();
    c.lnbVolts = 18;
    CarrierBoard b(1, {c});
    ASSERT_TRUE(tuneTo(b, c));
    b.waitForLock(rate);
    ASSERT_EQ(b.status().tsStatus, 0x81);

    ASSERT_TRUE(b.lnb('A', 13, false));
    EXPECT_EQ(b.status(), hw::DemodStatus{});
    EXPECT_TRUE(b.model().state().searching);
    b.waitForLock(rate);
    EXPECT_EQ(b.status(), hw::DemodStatus{}) << "the search goes on, without the carrier";
    ASSERT_TRUE(b.lnb('A', 18, false));
    b.waitForLock(rate);
    b.waitForLock(rate); // the judgement of the search period under way, then the FEC and the stream
    EXPECT_EQ(b.status().tsStatus, 0x81) << "the supply restored: found again without a start code";

    // A retune breaks it too; a stop (0x1C) ends the search.
    ASSERT_TRUE(b.tune(1'275'000));
    EXPECT_EQ(b.status().dStatus, 0x00);
    ASSERT_TRUE(b.demod->WritePath(0xF416, 0x1C));
    ASSERT_TRUE(b.tune(1'255'000));
    b.waitForLock(rate);
    b.waitForLock(rate);
    EXPECT_EQ(b.status().dStatus, 0x00) << "stopped";
    EXPECT_FALSE(b.model().state().searching);
}

TEST(SimCarrierLock, CarcfgBit7SearchesTheDerotatorsRangeElseTheWindow)
{
    sim::CarrierSetup c = Carrier();
    c.frequencyKhz = 1'254'700; // 300 kHz below the tuner
    for (const bool scan : {false, true}) {
        SCOPED_TRACE(scan ? "CARCFG bit 7 set" : "CARCFG bit 7 clear");
        CarrierBoard b(5, {c});
        // A window above the tuner only, as a low-rate search leaves it.
        for (const auto& [reg, value] : {std::pair{0xF242, 0x03}, {0xF243, 0xCA}, {0xF246, 0x00}, {0xF247, 0x00}})
            ASSERT_TRUE(b.demod->Write(static_cast<uint16_t>(reg), static_cast<uint8_t>(value)));
        ASSERT_TRUE(b.demod->WritePath(0xF438, scan ? 0xC6 : 0x46));
        ASSERT_TRUE(b.tune(1'255'000) && b.symbolRate(rate) && b.search());
        b.waitForLock(rate);
        EXPECT_EQ(b.status().dStatus, scan ? 0xE8 : 0x00) << b.model().whyNotLocked(0);
    }
}

TEST(SimCarrierLock, TheCarriersOwnChangesUnlockAndTheSearchFindsItAgain)
{
    // Times from the board's start (ms); the search of a 2 MS/s carrier takes 30 ms, its FEC 10 ms more.
    struct Case {
        const char* what;
        std::vector<sim::CarrierSetup::Outage> outages;
        std::vector<sim::CarrierSetup::CnStep> cnSteps;
        int64_t atMs;     // while the change holds
        bool demodLocked; // then
        bool streamLocked;
        int64_t backMs; // after the return: locked again, stream and all
    };
    const Case cases[] = {
        {"an outage of 150 ms", {{1'000'000, 150'000}}, {}, 1'100, false, false, 1'250},
        {"an outage of 5 s", {{1'000'000, 5'000'000}}, {}, 5'900, false, false, 6'100},
        {"a fade under the threshold", {}, {{1'000'000, 3.0}, {2'000'000, 12.0}}, 1'900, true, false, 2'050},
        {"a fade 2 dB under the threshold", {}, {{1'000'000, 2.0}, {2'000'000, 12.0}}, 1'900, false, false, 2'100},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        sim::CarrierSetup c = Carrier();
        c.outages = k.outages;
        c.cnSteps = k.cnSteps;
        CarrierBoard b(5, {c});
        const int64_t start = b.model().startMicros();
        ASSERT_TRUE(tuneTo(b, c));
        b.waitForLock(rate);
        ASSERT_EQ(b.status().tsStatus, 0x81);
        b.clock.advance(start + k.atMs * 1000 - b.clock.nowMicros());
        const sim::CarrierModel::State during = b.model().state();
        EXPECT_EQ(during.demodLocked, k.demodLocked);
        EXPECT_EQ(during.streamLocked, k.streamLocked);
        EXPECT_EQ(during.searching, !k.demodLocked);
        b.clock.advance(start + k.backMs * 1000 - b.clock.nowMicros());
        EXPECT_EQ(b.status().tsStatus, 0x81) << "found again without a start code";
    }
}

TEST(SimCarrierLock, UnderTheThresholdTheDemodulatorLocksButNotTheStream)
{
    sim::CarrierSetup c = Carrier(); // QPSK 3/4 needs 4.03 dB
    c.cnDb = 3.0;
    CarrierBoard b(5, {c});
    ASSERT_TRUE(tuneTo(b, c));
    b.waitForLock(rate);
    const hw::DemodStatus st = b.status();
    EXPECT_EQ(st.dStatus, 0xE8);
    EXPECT_EQ(st.pdelStatus1, 0x00);
    EXPECT_EQ(st.tsStatus, 0x00);
}

TEST(SimCarrierLock, InputBOfTheTwoInputBoardsHasItsOwnSupplyAndTone)
{
    for (int kind : {5, 7}) {
        SCOPED_TRACE("kind " + std::to_string(kind));
        sim::CarrierSetup onA = Carrier();
        onA.frequencyKhz = 1'300'000;
        onA.lnbVolts = 13;
        sim::CarrierSetup onB = Carrier();
        onB.input = 'B';
        onB.lnbVolts = 18;
        onB.tone = true;
        CarrierBoard b(kind, {onA, onB});
        // Input A's supply and tone as input B's carrier asks: not enough.
        ASSERT_TRUE(b.tune(onB.frequencyKhz, 'B') && b.symbolRate(rate) && b.lnb('A', 18, true) && b.search());
        b.waitForLock(rate);
        EXPECT_EQ(b.status().dStatus, 0x00);
        EXPECT_NE(b.model().whyNotLocked(1).find("input B"), std::string::npos) << b.model().whyNotLocked(1);

        ASSERT_TRUE(b.lnb('B', 18, true) && b.search());
        b.waitForLock(rate);
        EXPECT_EQ(b.status().tsStatus, 0x81);
        EXPECT_EQ(b.model().state().carrier, 1);

        // Back to input A with its own settings restored.
        ASSERT_TRUE(b.tune(onA.frequencyKhz, 'A') && b.lnb('A', 13, false) && b.search());
        b.waitForLock(rate);
        EXPECT_EQ(b.status().tsStatus, 0x81);
        EXPECT_EQ(b.model().state().carrier, 0);
    }
}


// The registers the model acts on when written are the ones it declares: on the STV0910 path 2's. A
// delineator reset is counted where bit 0 of PDELCTRL1 is set, not where it is written again or cleared.
TEST(SimCarrierLock, TheModelActsOnTheRegistersItDeclares)
{
    using M = sim::CarrierModel;
    EXPECT_EQ(M::registersActingWhenWritten(sim::DemodChip::Stv0910),
              (std::vector<uint16_t>{0xF216, 0xF350, 0xF372, 0xF398, 0xF39C, 0xFA96, 0xFA97}));
    EXPECT_EQ(M::registersActingWhenWritten(sim::DemodChip::Stv0903),
              (std::vector<uint16_t>{0xF416, 0xF550, 0xF572, 0xF598, 0xF59C, 0xFA96, 0xFA97}));
    EXPECT_EQ(M::actionOf(sim::DemodChip::Stv0910, 0xF598), M::WriteAction::None) << "path 1's";
    EXPECT_EQ(M::actionOf(sim::DemodChip::Stv0910, 0xF398), M::WriteAction::ClearErrors1);

    CarrierBoard b(5, {Carrier()});
    for (const uint8_t value : {0x01, 0x01, 0x00, 0x00, 0x01, 0x00})
        ASSERT_TRUE(b.demod->WritePath(0xF550, value));
    EXPECT_EQ(b.model().state().delineatorResets, 2);
}

} // namespace
} // namespace ondrel::testing
