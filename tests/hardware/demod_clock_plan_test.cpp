// The low-symbol-rate clock plans: the exact register order of every row, the clocks they leave, and what
// a failure part-way leaves.
#include "demod_fixture.h"

#include "hardware/demod_clock_plan.h"
#include "hardware/demod_registers.h"

#include <gtest/gtest.h>

namespace ondrel::testing {
namespace {

using namespace hw::demodreg;
using List = std::vector<Access>;

// A marker that no row expects as a clock or crystal, so a field the switch failed to set, or set
// when it should not, shows up in the comparison.
constexpr uint32_t unset = 1;

// One row: the module kind and direction to switch, the complete bus traffic expected in order,
// and the clock and crystal in Hz that must be stored afterwards. The name becomes the test's
// suffix.
struct PlanCase {
    const char* name;
    uint8_t kind;
    bool low;
    List accesses;
    uint32_t masterClock;
    uint32_t crystal;
};

// The single-chip modules; DEMOD holds 0x0C (low) or 0x04 (normal) before the switch.
class SingleChipPlan : public ::testing::TestWithParam<PlanCase> {};

TEST_P(SingleChipPlan, WritesInOrderAndSetsTheClock)
{
    const PlanCase& c = GetParam();
    DemodBoard b;
    // Kind 3 is the only single-chip row at 0xD4, and kind 2 the only one using the Stv0913 model;
    // the other kinds share 0xD0 and the Stv0903 model.
    const uint8_t address = c.kind == 3 ? 0xD4 : 0xD0;
    auto chip = b.attachDemod(address, c.kind == 2 ? sim::DemodChip::Stv0913 : sim::DemodChip::Stv0903);
    // DEMOD starts in the opposite state, so the switch has to change it: low goes from 0x0C to
    // 0x04, normal from 0x04 to 0x0C. Only bit 3 differs, and the rows' expected reads depend on
    // these start values.
    chip->setReg(DEMOD, c.low ? 0x0C : 0x04);
    b.demod.DemodI2cAddress = address;
    b.demod.DemodMasterClock = unset;
    b.demod.DemodCrystal = unset;
    // Cleared last, so the log holds nothing but the traffic of the switch.
    b.clearLog();

    ASSERT_TRUE(hw::SwitchLowSrClockStv0903(b.demod, c.kind, c.low));
    EXPECT_EQ(b.accesses(), c.accesses);
    EXPECT_EQ(b.demod.DemodMasterClock, c.masterClock);
    EXPECT_EQ(b.demod.DemodCrystal, c.crystal);
}

// In each row the clock registers are written first and DEMOD is read and rewritten last. Kind 2
// needs two more clock writes than the others, and its 0xF1B4 value scales the clock: 0x0F gives
// 60 MHz, 0x1E gives 120 MHz. Kind 3 also changes its 0xF1B6 value with the direction, 0x02 for
// low and 0x22 for normal.
INSTANTIATE_TEST_SUITE_P(
    Rows, SingleChipPlan,
    ::testing::Values(
        PlanCase{"Kind1Low", 1, true,
                 {W(0xD0, 0xF1B6, 0x22), W(0xD0, 0xF1B3, 14), R(0xD0, 0xF410, 0x0C), W(0xD0, 0xF410, 0x04)},
                 60'000'000, 16'000'000},
        PlanCase{"Kind4Normal", 4, false,
                 {W(0xD0, 0xF1B6, 0x22), W(0xD0, 0xF1B3, 29), R(0xD0, 0xF410, 0x04), W(0xD0, 0xF410, 0x0C)},
                 120'000'000, 16'000'000},
        PlanCase{"Kind2Low", 2, true,
                 {W(0xD0, 0xF1B6, 0x02), W(0xD0, 0xF1B3, 0x39), W(0xD0, 0xF1B4, 0x0F), W(0xD0, 0xF1B5, 4),
                  R(0xD0, 0xF410, 0x0C), W(0xD0, 0xF410, 0x04)},
                 60'000'000, 16'000'000},
        PlanCase{"Kind2Normal", 2, false,
                 {W(0xD0, 0xF1B6, 0x02), W(0xD0, 0xF1B3, 0x39), W(0xD0, 0xF1B4, 0x1E), W(0xD0, 0xF1B5, 4),
                  R(0xD0, 0xF410, 0x04), W(0xD0, 0xF410, 0x0C)},
                 120'000'000, 16'000'000},
        PlanCase{"Kind3Low", 3, true,
                 {W(0xD4, 0xF1B6, 0x02), W(0xD4, 0xF1B3, 11), R(0xD4, 0xF410, 0x0C), W(0xD4, 0xF410, 0x04)},
                 54'000'000, 27'000'000},
        PlanCase{"Kind3Normal", 3, false,
                 {W(0xD4, 0xF1B6, 0x22), W(0xD4, 0xF1B3, 19), R(0xD4, 0xF410, 0x04), W(0xD4, 0xF410, 0x0C)},
                 135'000'000, 27'000'000}),
    [](const auto& p) { return std::string(p.param.name); });

// The dual-chip modules; path 1's DEMOD holds 0x00 and path 2's 0x01 before the switch.
class DualChipPlan : public ::testing::TestWithParam<PlanCase> {};

TEST_P(DualChipPlan, WritesInOrderAndSetsTheClock)
{
    const PlanCase& c = GetParam();
    DemodBoard b;
    const uint8_t address = c.kind == 7 ? 0xD6 : 0xD2;
    auto chip = b.attachDemod(address, sim::DemodChip::Stv0910);
    // Path 1 stays at 0x00 while path 2 gets 0x01, so the low row can tell the two reads apart and
    // show that the other bits survive: 0x00 becomes 0x08 and 0x01 becomes 0x09.
    chip->setPathReg(2, DEMOD, 0x01);
    b.demod.DemodI2cAddress = address;
    // Path 2 is selected here, yet the rows expect accesses to both 0xF4xx and 0xF2xx registers at
    // their own addresses: the switch must not add the selected offset to them.
    b.demod.DemodPathOffset = hw::Stv0910Path2Offset;
    b.demod.Stv0910MasterClock = unset;
    b.demod.Stv0910Crystal = unset;
    b.clearLog();

    ASSERT_TRUE(hw::SwitchLowSrClockStv0910(b.demod, c.kind, c.low));
    EXPECT_EQ(b.accesses(), c.accesses);
    EXPECT_EQ(b.demod.Stv0910MasterClock, c.masterClock);
    EXPECT_EQ(b.demod.Stv0910Crystal, c.crystal);
    EXPECT_EQ(b.demod.DemodMasterClock, 60'000'000u); // the single chips' clock is not touched
}

// Each row writes 0xC2 to 0xF1B6, stops both searches, sets the dividers, and then takes 0xF1B6
// through 0x42 to 0x02 before any search mode is written again. The low row also sets bit 3 in
// both DEMOD registers and restarts both paths. The normal rows leave DEMOD alone and restart only
// 0xF216. Halving the 0xF1B4 value from 18 to 9 halves the clock from 135 to 67.5 MHz.
INSTANTIATE_TEST_SUITE_P(
    Rows, DualChipPlan,
    ::testing::Values(
        PlanCase{"Kind5Low", 5, true,
                 {W(0xD2, 0xF1B6, 0xC2), W(0xD2, 0xF416, 0x1F), W(0xD2, 0xF416, 0x1C), W(0xD2, 0xF216, 0x1F),
                  W(0xD2, 0xF216, 0x1C), W(0xD2, 0xF1B3, 0x39), W(0xD2, 0xF1B4, 9), W(0xD2, 0xF1B5, 4),
                  R(0xD2, 0xF410, 0x00), W(0xD2, 0xF410, 0x08), R(0xD2, 0xF210, 0x01), W(0xD2, 0xF210, 0x09),
                  W(0xD2, 0xF1B6, 0x42), W(0xD2, 0xF1B6, 0x02), W(0xD2, 0xF416, 0x1F), W(0xD2, 0xF416, 0x15),
                  W(0xD2, 0xF216, 0x1F), W(0xD2, 0xF216, 0x15)},
                 67'500'000, 30'000'000},
        PlanCase{"Kind6Normal", 6, false,
                 {W(0xD2, 0xF1B6, 0xC2), W(0xD2, 0xF416, 0x1F), W(0xD2, 0xF416, 0x1C), W(0xD2, 0xF216, 0x1F),
                  W(0xD2, 0xF216, 0x1C), W(0xD2, 0xF1B3, 0x39), W(0xD2, 0xF1B4, 18), W(0xD2, 0xF1B5, 4),
                  W(0xD2, 0xF1B6, 0x42), W(0xD2, 0xF1B6, 0x02), W(0xD2, 0xF216, 0x1F), W(0xD2, 0xF216, 0x15)},
                 135'000'000, 30'000'000},
        PlanCase{"Kind7Normal", 7, false,
                 {W(0xD6, 0xF1B6, 0xC2), W(0xD6, 0xF416, 0x1F), W(0xD6, 0xF416, 0x1C), W(0xD6, 0xF216, 0x1F),
                  W(0xD6, 0xF216, 0x1C), W(0xD6, 0xF1B3, 0x39), W(0xD6, 0xF1B4, 18), W(0xD6, 0xF1B5, 4),
                  W(0xD6, 0xF1B6, 0x42), W(0xD6, 0xF1B6, 0x02), W(0xD6, 0xF216, 0x1F), W(0xD6, 0xF216, 0x15)},
                 135'000'000, 30'000'000}),
    [](const auto& p) { return std::string(p.param.name); });

// Both chips are attached, so a refusal comes from the kind and not from a device that fails to
// answer. Each function must also refuse the kinds that belong to the other one.
TEST(DemodClockPlan, OtherKindsAreRefusedWithoutTraffic)
{
    DemodBoard b;
    b.attachDemod(0xD0, sim::DemodChip::Stv0903);
    b.attachDemod(0xD2, sim::DemodChip::Stv0910);
    b.demod.DemodI2cAddress = 0xD2;
    b.clearLog();
    for (uint8_t kind : {0, 5, 6, 7, 8})
        EXPECT_FALSE(hw::SwitchLowSrClockStv0903(b.demod, kind, true)) << int(kind);
    for (uint8_t kind : {0, 1, 2, 3, 4, 8})
        EXPECT_FALSE(hw::SwitchLowSrClockStv0910(b.demod, kind, true)) << int(kind);
    EXPECT_TRUE(b.accesses().empty());
    // These are the values the register layer starts with; the test never sets them, so they show
    // that a refused kind leaves the stored clocks alone.
    EXPECT_EQ(b.demod.DemodMasterClock, 60'000'000u);
    EXPECT_EQ(b.demod.Stv0910MasterClock, 135'000'000u);
}

TEST(DemodClockPlan, SingleChipFailurePartWayKeepsTheClock)
{
    DemodBoard b;
    auto chip = b.attachDemod(0xD0, sim::DemodChip::Stv0903);
    // NCOARSE is the second write of the kind 1 row, so exactly one write gets through. The
    // refused one is missing from the list because the log reader drops refused transactions.
    chip->refuseWrites(NCOARSE);
    b.demod.DemodI2cAddress = 0xD0;
    b.demod.DemodMasterClock = unset;
    b.clearLog();

    EXPECT_FALSE(hw::SwitchLowSrClockStv0903(b.demod, 1, true));
    EXPECT_EQ(b.accesses(), (List{W(0xD0, 0xF1B6, 0x22)})); // no DEMOD access after the failure
    EXPECT_EQ(b.demod.DemodMasterClock, unset);
    EXPECT_EQ(b.demod.DemodCrystal, 16'000'000u); // the module's crystal is a fact, set first
}

TEST(DemodClockPlan, DualChipFailurePartWayKeepsTheClock)
{
    DemodBoard b;
    auto chip = b.attachDemod(0xD2, sim::DemodChip::Stv0910);
    // NCOARSE1 is the write after 0xF1B3, so the failure comes once both searches are stopped and
    // 0xF1B6 holds 0xC2. The expected list ends there: nothing is undone, and the stored clock
    // keeps its starting value.
    chip->refuseWrites(NCOARSE1);
    b.demod.DemodI2cAddress = 0xD2;
    b.clearLog();

    EXPECT_FALSE(hw::SwitchLowSrClockStv0910(b.demod, 5, true));
    EXPECT_EQ(b.accesses(), (List{W(0xD2, 0xF1B6, 0xC2), W(0xD2, 0xF416, 0x1F), W(0xD2, 0xF416, 0x1C),
                                  W(0xD2, 0xF216, 0x1F), W(0xD2, 0xF216, 0x1C), W(0xD2, 0xF1B3, 0x39)}));
    EXPECT_EQ(b.demod.Stv0910MasterClock, 135'000'000u);
}

TEST(DemodClockPlan, StoppingTheSearchIsNotWaitedFor)
{
    DemodBoard b;
    auto chip = b.attachDemod(0xD2, sim::DemodChip::Stv0910);
    chip->refuseWrites(0xF216); // path 2's search mode
    b.demod.DemodI2cAddress = 0xD2;
    b.clearLog();

    // The clock changes although path 2 never stopped; only the final search-mode write fails.
    EXPECT_FALSE(hw::SwitchLowSrClockStv0910(b.demod, 5, true));
    // A false result therefore does not always mean the old clock: it is stored before the final
    // search-mode writes, so a failure there leaves the new value in place.
    EXPECT_EQ(b.demod.Stv0910MasterClock, 67'500'000u);
    // This is the Kind5Low row without its four 0xF216 writes. Path 2's DEMOD was not preset here,
    // so it reads 0x00 and is written as 0x08 instead of 0x09.
    const List expected = {W(0xD2, 0xF1B6, 0xC2), W(0xD2, 0xF416, 0x1F), W(0xD2, 0xF416, 0x1C),
                           W(0xD2, 0xF1B3, 0x39), W(0xD2, 0xF1B4, 9),    W(0xD2, 0xF1B5, 4),
                           R(0xD2, 0xF410, 0x00), W(0xD2, 0xF410, 0x08), R(0xD2, 0xF210, 0x00),
                           W(0xD2, 0xF210, 0x08), W(0xD2, 0xF1B6, 0x42), W(0xD2, 0xF1B6, 0x02),
                           W(0xD2, 0xF416, 0x1F), W(0xD2, 0xF416, 0x15)};
    EXPECT_EQ(b.accesses(), expected);
}

} // namespace
} // namespace ondrel::testing
