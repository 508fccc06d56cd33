// The simulated front-end module: its scenario keys and what each kind puts on the I2C bus.
#include "scenario_file.h"
#include "sim/board.h"
#include "sim/front_end.h"
#include "sim/scenario.h"
#include "sim_test_time.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace ondrel::testing {
namespace {

TEST(SimFrontEndScenario, KeysAreRead)
{
    ScenarioFile f("[bridge0]\n"
                   "nim_kind = 7\n"
                   "demod_identity = 0x52\n"
                   "second_demod_address = 0xD0\n"
                   "second_demod_identity = 0x20\n"
                   "write_test_readback = 0x7E\n"
                   "[bridge1]\n"
                   "gpio_high_inputs = 0x0A\n");
    // Loading must succeed before the bridges are indexed, so the load and the count of two are
    // assertions that end the test.
    sim::Scenario s;
    std::string error;
    ASSERT_TRUE(sim::loadScenario(f.path.string(), s, error)) << error;
    ASSERT_EQ(s.bridges.size(), 2u);
    const sim::FrontEndSetup& fe = s.bridges[0].frontEnd;
    EXPECT_EQ(fe.nimKind, 7);
    EXPECT_EQ(fe.demodIdentity, 0x52);
    EXPECT_EQ(fe.secondDemodAddress, 0xD0);
    EXPECT_EQ(fe.secondDemodIdentity, 0x20);
    EXPECT_EQ(fe.writeTestReadback, 0x7E);
    // A bridge that says nothing carries the STV0910 + STV6120 module.
    EXPECT_EQ(s.bridges[1].frontEnd.nimKind, 5);
    // -1 stands for "no override": the chip then keeps the identity of its kind.
    EXPECT_EQ(s.bridges[1].frontEnd.demodIdentity, -1);
    EXPECT_EQ(sim::defaultScenario().bridges[0].frontEnd.nimKind, 5);
}

TEST(SimFrontEndScenario, BadValuesAreRefusedWithTheirKey)
{
    // The values sit at or beyond the edges: kind 8 follows the last kind, 7, and 0x100 is one
    // more than a byte can hold.
    ExpectRefusedWithTheirKey({"nim_kind = 8", "nim_kind = -1", "demod_identity = 0x100", "second_demod_address = 0xD8",
                               "write_test_readback = -2"});
}

TEST(SimFrontEnd, EachKindPutsItsChipsOnTheBus)
{
    // Expected demodulator address, chip, identity and the addresses behind its repeater for each
    // kind. Kinds 1 and 3 differ only in the demodulator's address, 0xD0 against 0xD4, and kinds 5
    // and 6 only in the extra devices at 0xC8 and 0xCE.
    const struct {
        int kind;
        uint8_t demod;
        sim::DemodChip chip;
        uint8_t identity;
        std::vector<uint8_t> behindRepeater;
    } cases[] = {
        {1, 0xD0, sim::DemodChip::Stv0903, 0x20, {0xC0}},
        {2, 0xD0, sim::DemodChip::Stv0913, 0x51, {0xC0}},
        {3, 0xD4, sim::DemodChip::Stv0903, 0x20, {0xC0}},
        {4, 0xD0, sim::DemodChip::Stv0903, 0x20, {0xC0}},
        {5, 0xD2, sim::DemodChip::Stv0910, 0x51, {0xC0}},
        {6, 0xD2, sim::DemodChip::Stv0910, 0x51, {0xC0, 0xC8, 0xCE}},
        {7, 0xD6, sim::DemodChip::Stv0910, 0x51, {0xC0, 0xC6}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        TestTime time;
        // Each kind gets its own clock and channel, so no device from the previous round is left
        // on the bus.
        sim::ChannelA channel(time, {});
        sim::FrontEndSetup setup;
        setup.nimKind = c.kind;
        const sim::FrontEnd fe = sim::BuildFrontEnd(channel, time, setup);
        // The checks below dereference the demodulator. A failure here ends the whole test, so
        // later kinds are not tried; the trace names the kind that failed.
        ASSERT_TRUE(fe.demodulator);
        EXPECT_EQ(fe.demodAddress, c.demod);
        EXPECT_EQ(fe.demodulator->chip(), c.chip);
        EXPECT_EQ(fe.demodulator->reg(sim::Demodulator::MID), c.identity);
        std::vector<uint8_t> addresses;
        // Only the addresses are collected, and the comparison is by position, so the order in
        // which the devices are listed matters too.
        for (const auto& [address, device] : fe.behindRepeater)
            addresses.push_back(address);
        EXPECT_EQ(addresses, c.behindRepeater);
        // No second address was set, and without one no kind brings a second demodulator of its
        // own.
        EXPECT_FALSE(fe.secondDemodulator);
    }
}

TEST(SimFrontEnd, FaultsAndOverrides)
{
    TestTime time;
    sim::ChannelA none(time, {});
    sim::FrontEndSetup empty;
    // Kind 0 is an empty socket: building it succeeds but yields a null demodulator and no
    // devices, so callers must test the pointer before using it.
    empty.nimKind = 0;
    const sim::FrontEnd nothing = sim::BuildFrontEnd(none, time, empty);
    EXPECT_FALSE(nothing.demodulator);
    EXPECT_TRUE(nothing.behindRepeater.empty());

    sim::ChannelA channel(time, {});
    sim::FrontEndSetup setup;
    // No kind in the table above has identity 0x00, so reading it back proves the override was
    // applied.
    setup.demodIdentity = 0x00;
    setup.secondDemodAddress = 0xD0;
    setup.secondDemodIdentity = 0x51;
    setup.writeTestReadback = 0x7E;
    const sim::FrontEnd fe = sim::BuildFrontEnd(channel, time, setup);
    EXPECT_EQ(fe.demodulator->reg(sim::Demodulator::MID), 0x00);
    // The readback value is already in 0xF536 once the front end is built, before anything is
    // written over the bus.
    EXPECT_EQ(fe.demodulator->reg(0xF536), 0x7E);
    // The second demodulator is a separate model with its own identity: it reports 0x51 while the
    // first keeps 0x00.
    ASSERT_TRUE(fe.secondDemodulator);
    EXPECT_EQ(fe.secondDemodAddress, 0xD0);
    EXPECT_EQ(fe.secondDemodulator->reg(sim::Demodulator::MID), 0x51);
}

} // namespace
} // namespace ondrel::testing
