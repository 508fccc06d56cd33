// The demodulator register routines against simulated demodulators: which registers they reach on which
// chip, in which order, and what a failure leaves behind.
#include "demod_fixture.h"

#include "hardware/demod_rates.h"
#include "hardware/demod_registers.h"
#include "hardware/demod_signal.h"
#include "hardware/demod_status.h"

#include <gtest/gtest.h>

namespace ondrel::testing {
namespace {

using namespace hw::demodreg;
using Accesses_ = std::vector<Access>;

// The log is cleared last, after the chip is attached, so the access lists in the tests begin with
// the routine's own first access.
struct SingleChip : DemodBoard {
    SingleChip()
    {
        chip = attachDemod(0xD0, sim::DemodChip::Stv0903);
        demod.DemodI2cAddress = 0xD0;
        clearLog();
    }
    std::shared_ptr<sim::Demodulator> chip;
};

// Path 2's registers lie 0x200 below path 1's: the search mode register is 0xF216 here and 0xF416
// there, so an expected address tells which path was reached.
struct DualChip : DemodBoard {
    DualChip()
    {
        chip = attachDemod(0xD2, sim::DemodChip::Stv0910);
        demod.DemodI2cAddress = 0xD2;
        demod.DemodPathOffset = hw::Stv0910Path2Offset;
        clearLog();
    }
    std::shared_ptr<sim::Demodulator> chip;
};

TEST(DemodRoutines, PathRoutinesReachPathTwoOfTheDualChip)
{
    DualChip b;
    // 0x1D holds MODCOD 7 (0x1D >> 2) and frame 1 (the low two bits). Path 1's 0x10 would give
    // MODCOD 4, so a read from the wrong path shows.
    b.chip->setPathReg(2, PDELSTATUS2, 0x1D);
    b.chip->setPathReg(1, PDELSTATUS2, 0x10);
    uint8_t modcod = 0, frame = 0;
    std::string name;
    ASSERT_TRUE(hw::ReadModcod(b.demod, modcod, frame, name));
    EXPECT_EQ(modcod, 7);
    EXPECT_EQ(frame, 1);
    EXPECT_EQ(name, "3/4 QPSK");

    ASSERT_TRUE(hw::WriteAgc2Ref(b.demod, 0x38));
    // A search mode write sends 0x1F first and the mode after it. The 0x3C below goes out as 0x1C,
    // without its bit 5.
    ASSERT_TRUE(hw::WriteDemodSearchMode(b.demod, 0x15));
    // Absolute routines ignore the path in use.
    ASSERT_TRUE(hw::WriteDemodSearchModePath1(b.demod, 0x3C));
    EXPECT_EQ(b.accesses(), (Accesses_{R(0xD2, 0xF36A, 0x1D), W(0xD2, 0xF22D, 0x38), W(0xD2, 0xF216, 0x1F),
                                       W(0xD2, 0xF216, 0x15), W(0xD2, 0xF416, 0x1F), W(0xD2, 0xF416, 0x1C)}));
}

TEST(DemodRoutines, AgcPushPullIsARegisterOfTheSingleChipsOnly)
{
    SingleChip single;
    single.chip->setReg(AGCRF1CFG, 0x11);
    // Bit 7 is the reverse of the argument: false turns 0x11 into 0x91 and true brings 0x11 back,
    // with the other bits kept.
    ASSERT_TRUE(hw::WriteAgc1PushPull(single.demod, false));
    ASSERT_TRUE(hw::WriteAgc1PushPull(single.demod, true));
    EXPECT_EQ(single.accesses(), (Accesses_{R(0xD0, 0xF152, 0x11), W(0xD0, 0xF152, 0x91), R(0xD0, 0xF152, 0x91),
                                            W(0xD0, 0xF152, 0x11)}));

    DualChip dual;
    EXPECT_FALSE(hw::WriteAgc1PushPull(dual.demod, true));
    EXPECT_TRUE(dual.accesses().empty());
}

TEST(DemodRoutines, SymbolRateSetUpOrderAndSaturation)
{
    SingleChip b;
    uint32_t value = 1;
    // 45000 is the highest rate accepted. Start value, upper limit and lower limit go out in that
    // order, high byte first; the first two stop at 0x7FFF, and the start value is returned.
    ASSERT_TRUE(hw::WriteSymbolRate(b.demod, 45000, true, value));
    EXPECT_EQ(value, 0x7FFFu);
    EXPECT_EQ(b.accesses(), (Accesses_{W(0xD0, 0xF45E, 0x7F), W(0xD0, 0xF45F, 0xFF), W(0xD0, 0xF460, 0x7F),
                                       W(0xD0, 0xF461, 0xFF), W(0xD0, 0xF462, 0x60), W(0xD0, 0xF463, 0x00)}));

    b.clearLog();
    value = 1;
    EXPECT_FALSE(hw::WriteSymbolRate(b.demod, 45001, true, value));
    EXPECT_EQ(value, 1u);
    EXPECT_TRUE(b.accesses().empty());

    // The dual chip's set-up goes to path 2's registers whatever the path offset.
    DualChip d;
    d.demod.DemodPathOffset = 0;
    // 27500 / 135000 x 65536 is 13349.9, expected as 13350 (0x3426). The third argument is a width
    // in percent: 10 puts the upper limit at 14685 (0x395D) and the lower one at 12015 (0x2EEF).
    ASSERT_TRUE(hw::WriteSymbolRatePath2(d.demod, 27500, 10, value));
    EXPECT_EQ(value, 13350u);
    EXPECT_EQ(d.accesses(), (Accesses_{W(0xD2, 0xF25E, 0x34), W(0xD2, 0xF25F, 0x26), W(0xD2, 0xF260, 0x39),
                                       W(0xD2, 0xF261, 0x5D), W(0xD2, 0xF262, 0x2E), W(0xD2, 0xF263, 0xEF)}));
}

TEST(DemodRoutines, FoundSymbolRateOfEitherPath)
{
    DualChip b;
    // The four bytes are a 32-bit fraction of the clock: 0x34000000 is 52/256, and 52/256 of 135
    // MHz is the rate expected below.
    const uint8_t sfr[4] = {0x34, 0x00, 0x00, 0x00};
    for (uint16_t i = 0; i < 4; ++i)
        b.chip->setPathReg(2, static_cast<uint16_t>(SFR3 + i), sfr[i]);
    // The three timing bytes form one signed 24-bit number, high byte first: 0xFFFF00 is -256.
    // 2^24 / -256 gives the divisor -65536 used for the offset below.
    b.chip->setPathReg(2, TMGREG2, 0xFF);
    b.chip->setPathReg(2, TMGREG2 + 1, 0xFF);
    b.chip->setPathReg(2, TMGREG2 + 2, 0x00);
    std::array<uint8_t, 4> bytes{};
    uint32_t rate = 0;
    int32_t offset = 0;
    ASSERT_TRUE(hw::ReadSymbolRatePath2(b.demod, bytes, rate, offset));
    EXPECT_EQ(bytes, (std::array<uint8_t, 4>{0x34, 0, 0, 0}));
    EXPECT_EQ(rate, 27'421'875u);
    EXPECT_EQ(offset, -13); // 27421875 div -65536 = -418, / 32 = -13.06

    // The path-1 form reads the path-1 registers with the single chips' clock.
    b.demod.DemodMasterClock = 60'000'000;
    // 0x80000000 is half the clock, so 60 MHz gives 30 MHz. DemodPathOffset still selects path 2
    // here and has no effect on this routine.
    b.chip->setPathReg(1, SFR3, 0x80);
    ASSERT_TRUE(hw::ReadSymbolRate(b.demod, bytes, rate, offset));
    EXPECT_EQ(bytes, (std::array<uint8_t, 4>{0x80, 0, 0, 0}));
    EXPECT_EQ(rate, 30'000'000u);
    EXPECT_EQ(offset, 0);
}

TEST(DemodRoutines, CarrierOffsetClockByKind)
{
    DualChip b;
    // 0x80 in the top byte is the most negative value, minus half the clock, and its sign is
    // turned on the way out. The second argument picks the clock: 5 takes 135 MHz and ignores
    // DemodMasterClock, 1 takes DemodMasterClock, here 60 MHz.
    b.chip->setPathReg(2, CFR2, 0x80);
    b.demod.DemodMasterClock = 60'000'000;
    int32_t khz = 0;
    ASSERT_TRUE(hw::ReadCarrierOffset(b.demod, 5, khz));
    EXPECT_EQ(khz, 67'500); // negative register, inverted sign
    ASSERT_TRUE(hw::ReadCarrierOffset(b.demod, 1, khz));
    EXPECT_EQ(khz, 30'000);
}

TEST(DemodRoutines, TsClockEdgeCases)
{
    SingleChip b;
    uint8_t speed = 0xAA;
    uint32_t clock = 1234;
    // The call succeeds although no clock was computed, so a caller has to check the speed for 0
    // before using the clock.
    ASSERT_TRUE(hw::ReadTsClock(b.demod, speed, clock)); // speed 0: nothing computed
    EXPECT_EQ(speed, 0);
    EXPECT_EQ(clock, 1234u);

    b.chip->setReg(TSSPEED, 0x40);
    b.chip->setReg(TSDIVN, 0x40);
    // The call fails, yet the speed just read is handed out; only the clock keeps its old value.
    EXPECT_FALSE(hw::ReadTsClock(b.demod, speed, clock)); // mode 1 without a divider
    EXPECT_EQ(speed, 0x40);
    EXPECT_EQ(clock, 1234u);

    b.chip->setReg(TSSPEED, 20);
    b.chip->setReg(TSDIVN, 0x00);
    ASSERT_TRUE(hw::ReadTsClock(b.demod, speed, clock));
    EXPECT_EQ(clock, 27'000'000u);
}

TEST(DemodRoutines, IqCompensationWritesOnlyAChange)
{
    SingleChip b;
    b.chip->setReg(AGC1CFG, 0x96); // DC 2, amplitude 1, quadrature 1
    ASSERT_TRUE(hw::WriteIqAmplitudeCompensation(b.demod, 1));
    EXPECT_EQ(b.accesses(), (Accesses_{R(0xD0, 0xF404, 0x96)}));

    b.clearLog();
    // The fields have two bits each: DC in bits 7-6, amplitude in 5-4, quadrature in 3-2.
    // Quadrature 3 turns 0x96 into 0x9E; DC 7, cut to 3, turns that into 0xDE. The second write
    // reads the register again and so keeps the first one's change.
    ASSERT_TRUE(hw::WriteIqQuadratureCompensation(b.demod, 3));
    ASSERT_TRUE(hw::WriteDcOffsetCompensation(b.demod, 7)); // only the low two bits count
    EXPECT_EQ(b.accesses(), (Accesses_{R(0xD0, 0xF404, 0x96), W(0xD0, 0xF404, 0x9E), R(0xD0, 0xF404, 0x9E),
                                       W(0xD0, 0xF404, 0xDE)}));
    uint8_t dc = 0, amplitude = 0, quadrature = 0;
    ASSERT_TRUE(hw::ReadIqCompensation(b.demod, dc, amplitude, quadrature));
    EXPECT_EQ(dc, 3);
    EXPECT_EQ(amplitude, 1);
    EXPECT_EQ(quadrature, 3);
}

TEST(DemodRoutines, FieldWritesKeepTheOtherBits)
{
    SingleChip b;
    b.chip->setReg(NOSCFG, 0xAD);
    b.chip->setReg(AGC2O, 0x5B);
    b.chip->setReg(AGC1CN, 0x9F);
    ASSERT_TRUE(hw::WriteNosSpeed(b.demod, 0x0A));
    ASSERT_TRUE(hw::WriteAgc2Coef(b.demod, 0x04));
    // Beta is cut to three bits and the PWM flag is bit 3: 0x0B with false turns 0x9F into 0x93,
    // so the argument's own bit 3 does not reach the flag.
    ASSERT_TRUE(hw::WriteAgc1BetaAndPwm(b.demod, 0x0B, false));
    EXPECT_EQ(b.chip->reg(NOSCFG), 0xAA);
    EXPECT_EQ(b.chip->reg(AGC2O), 0x5C);
    EXPECT_EQ(b.chip->reg(AGC1CN), 0x93);
    uint8_t beta = 0, coef = 0;
    bool pwm = true;
    ASSERT_TRUE(hw::ReadAgc1BetaAndPwm(b.demod, beta, pwm));
    ASSERT_TRUE(hw::ReadAgc2Coef(b.demod, coef));
    EXPECT_EQ(beta, 3);
    EXPECT_FALSE(pwm);
    EXPECT_EQ(coef, 4);

    // The MODCOD list goes out in ascending register order.
    std::array<uint8_t, 16> list{};
    for (uint8_t i = 0; i < 16; ++i)
        list[i] = static_cast<uint8_t>(0xF0 | i);
    b.clearLog();
    ASSERT_TRUE(hw::WriteModcodList(b.demod, list));
    const auto accesses = b.accesses();
    ASSERT_EQ(accesses.size(), 16u);
    for (uint16_t i = 0; i < 16; ++i)
        EXPECT_EQ(accesses[i], W(0xD0, static_cast<uint16_t>(0xF4B0 + i), static_cast<uint8_t>(0xF0 | i)));
}

TEST(DemodRoutines, TsCrossingGoesToTheDetectedDemodulator)
{
    DemodBoard b;
    auto chip = b.attachDemod(0xD6, sim::DemodChip::Stv0910);
    b.demod.DemodI2cAddress = 0xD6;
    ASSERT_TRUE(hw::WriteTsCrossed(b.demod, true));
    ASSERT_TRUE(hw::WriteTsCrossed(b.demod, false));
    EXPECT_EQ(chip->writes(), (std::vector<std::pair<uint16_t, uint8_t>>{{0xF630, 0x0A}, {0xF630, 0x08}}));
}

TEST(DemodRoutines, StatusReadsThePacketDelineatorThreeTimes)
{
    DualChip b;
    // Five different values, so that swapped fields would show. The three reads of PDELSTATUS1
    // give the same 4, which leaves open which of them the routine keeps.
    b.chip->setPathReg(2, DMDSTATE, 1);
    b.chip->setPathReg(2, DSTATUS, 2);
    b.chip->setPathReg(2, VSTATUSVIT, 3);
    b.chip->setPathReg(2, PDELSTATUS1, 4);
    b.chip->setPathReg(2, TSSTATUS, 5);
    hw::DemodStatus status;
    ASSERT_TRUE(hw::ReadDemodStatus(b.demod, status));
    EXPECT_EQ(status, (hw::DemodStatus{1, 2, 3, 4, 5}));
    EXPECT_EQ(b.accesses(), (Accesses_{R(0xD2, 0xF21B, 1), R(0xD2, 0xF212, 2), R(0xD2, 0xF33E, 3), R(0xD2, 0xF369, 4),
                                       R(0xD2, 0xF369, 4), R(0xD2, 0xF369, 4), R(0xD2, 0xF381, 5)}));
}

TEST(DemodRoutines, ErrorCountersInTheirOrder)
{
    SingleChip b;
    // Bit 7 of ERRCNT12 is not part of the count: 0x81 contributes 0x01. The second counter is
    // read high, low, middle (0xF59D, 0xF59F, 0xF59E), so its bytes have to be joined by weight
    // and not by order of arrival.
    const std::pair<uint16_t, uint8_t> regs[] = {{ERRCNT12, 0x81}, {ERRCNT11, 0x02}, {ERRCNT10, 0x03},
                                                 {ERRCNT22, 0x04}, {ERRCNT21, 0x05}, {ERRCNT20, 0x06}};
    for (const auto& [reg, value] : regs)
        b.chip->setReg(reg, value);
    uint32_t c1 = 0, c2 = 0;
    ASSERT_TRUE(hw::ReadErrorCounters(b.demod, c1, c2));
    EXPECT_EQ(c1, 0x010203u);
    EXPECT_EQ(c2, 0x040506u);
    EXPECT_EQ(b.accesses(), (Accesses_{R(0xD0, 0xF599, 0x81), R(0xD0, 0xF59A, 0x02), R(0xD0, 0xF59B, 0x03),
                                       R(0xD0, 0xF59D, 0x04), R(0xD0, 0xF59F, 0x06), R(0xD0, 0xF59E, 0x05)}));
}

TEST(DemodRoutines, AFailedWriteEndsTheRoutine)
{
    SingleChip b;
    // FBERCPT4 is 0xF5A8, so the refused register is 0xF5AA. The four writes before it stay in the
    // chip: a failure undoes nothing.
    b.chip->refuseWrites(FBERCPT4 + 2);
    EXPECT_FALSE(hw::WriteErrorCounterControl(b.demod, 0x31, 0x32));
    EXPECT_EQ(b.chip->writes(), (std::vector<std::pair<uint16_t, uint8_t>>{
                                    {0xF598, 0x31}, {0xF59C, 0x32}, {0xF5A8, 0}, {0xF5A9, 0}}));
}

// A field write whose read failed writes nothing: the bits it keeps are not known.
TEST(DemodRoutines, AgcBetaWriteStopsAtAFailedRead)
{
    SingleChip b;
    b.chip->setReg(AGC1CN, 0x99);
    // The read's every attempt at the address is refused (26 transactions of 26 tries); then the chip
    // answers again.
    b.board.channelA().setNackFaults({{0xD0, 0, 26 * 26}});
    EXPECT_FALSE(hw::WriteAgc1BetaAndPwm(b.demod, 0x03, true));
    EXPECT_TRUE(b.chip->writes().empty());
    EXPECT_EQ(b.chip->reg(AGC1CN), 0x99);

    ASSERT_TRUE(hw::WriteAgc1BetaAndPwm(b.demod, 0x03, true));
    EXPECT_EQ(b.chip->reg(AGC1CN), 0x9B);
}

TEST(DemodRoutines, AFailedReadLeavesTheOutputs)
{
    DemodBoard b; // nothing answers
    b.demod.DemodI2cAddress = 0xD0;
    uint32_t c1 = 11, c2 = 22;
    EXPECT_FALSE(hw::ReadErrorCounters(b.demod, c1, c2));
    EXPECT_EQ(c1, 11u);
    EXPECT_EQ(c2, 22u);
    std::array<int32_t, 8> taps{};
    taps.fill(9);
    EXPECT_FALSE(hw::ReadEqualizerTaps(b.demod, taps));
    EXPECT_EQ(taps, (std::array<int32_t, 8>{9, 9, 9, 9, 9, 9, 9, 9}));
}

TEST(DemodRoutines, TunerControllerWritesWithTheirPauses)
{
    SingleChip b;
    const int64_t before = b.board.clock.nowMicros();
    // The frequency goes out times 16 in two bytes, high byte first: 1255 x 16 = 20080 = 0x4E70.
    // The last argument follows unchanged.
    ASSERT_TRUE(hw::WriteTunerControllerFrequency(b.demod, 1255, 10));
    EXPECT_GE(b.board.clock.nowMicros() - before, 30'000);
    EXPECT_EQ(b.chip->writes(),
              (std::vector<std::pair<uint16_t, uint8_t>>{{0xF4E9, 0x4E}, {0xF4EA, 0x70}, {0xF4EB, 10}}));
}

TEST(DemodRoutines, EqualizerTapsAndConstellation)
{
    DualChip b;
    for (uint16_t k = 0; k < 8; ++k) {
        b.chip->setPathReg(2, static_cast<uint16_t>(EQUAI1 + 2 * k), static_cast<uint8_t>(k));
        b.chip->setPathReg(2, static_cast<uint16_t>(EQUAQ1 + 2 * k), 0xFF); // -1
    }
    std::array<int32_t, 8> taps{};
    ASSERT_TRUE(hw::ReadEqualizerTaps(b.demod, taps));
    EXPECT_EQ(taps, (std::array<int32_t, 8>{-1, 0, 1, 2, 3, 4, 5, 6}));

    // The mode sits above the point, from bit 5 on: (2 << 5) + 9 is the 0x49 checked below. The
    // point written as 9 is reported as 8 by the read.
    ASSERT_TRUE(hw::WriteConstellationMode(b.demod, 2, 9));
    uint8_t mode = 0, point = 0;
    ASSERT_TRUE(hw::ReadConstellationMode(b.demod, mode, point));
    EXPECT_EQ(mode, 2);
    EXPECT_EQ(point, 8);
    EXPECT_EQ(b.chip->pathReg(2, IQCONST), 0x49);
}

} // namespace
} // namespace ondrel::testing
