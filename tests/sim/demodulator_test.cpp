// The simulated demodulator on the bus, driven by the program's own I2C master.
#include "hardware/mpsse_fixture.h"

#include "sim/demodulator.h"

#include <gtest/gtest.h>

namespace ondrel::testing {
namespace {

using Writes = std::vector<std::pair<uint16_t, uint8_t>>;

// One started board per test, reached through its I2C master. attach() hands the model to channel
// A and returns the same shared pointer, so a test can check over the bus and then look straight
// into the model. A false from read() or write() means the transfer failed, for instance because a
// byte was refused.
struct Bus {
    Bus() { EXPECT_TRUE(board.start()); }
    std::shared_ptr<sim::Demodulator> attach(uint8_t address, sim::DemodChip chip)
    {
        auto d = std::make_shared<sim::Demodulator>(chip);
        board.channelA().attach(address, d);
        return d;
    }
    bool read(uint8_t address, uint16_t reg, uint8_t& value) { return board.i2c().ReadDemodRegister(address, reg, value); }
    bool write(uint8_t address, uint16_t reg, uint8_t value) { return board.i2c().WriteDemodRegister(address, reg, value); }
    SimBoard board;
};

TEST(SimDemodulator, RegistersEchoWritesButNotTheIdentity)
{
    Bus bus;
    auto chip = bus.attach(0xD2, sim::DemodChip::Stv0910);
    uint8_t v = 0;
    ASSERT_TRUE(bus.write(0xD2, 0xF536, 0xFF));
    ASSERT_TRUE(bus.read(0xD2, 0xF536, v));
    EXPECT_EQ(v, 0xFF);

    ASSERT_TRUE(bus.read(0xD2, 0xF100, v));
    EXPECT_EQ(v, 0x51);
    ASSERT_TRUE(bus.write(0xD2, 0xF100, 0x00)); // acknowledged, logged, not taken
    ASSERT_TRUE(bus.write(0xD2, 0xF101, 0x77));
    ASSERT_TRUE(bus.read(0xD2, 0xF100, v));
    EXPECT_EQ(v, 0x51);
    // The bus took 0x77 for this register, yet the model still holds 0x00: the second identity
    // register is protected like the first.
    EXPECT_EQ(chip->reg(0xF101), 0x00);
    // The log records what the master sent, including the two identity writes that changed
    // nothing.
    EXPECT_EQ(chip->writes(), (Writes{{0xF536, 0xFF}, {0xF100, 0x00}, {0xF101, 0x77}}));

    // Outside the register file: reads give 0, writes are dropped.
    ASSERT_TRUE(bus.write(0xD2, 0x1234, 0x55));
    // v still holds 0x51 from the identity read, so the 0 expected below must come from this read.
    ASSERT_TRUE(bus.read(0xD2, 0x1234, v));
    EXPECT_EQ(v, 0x00);
}

TEST(SimDemodulator, IdentityOfEachChip)
{
    const std::pair<sim::DemodChip, uint8_t> chips[] = {
        {sim::DemodChip::Stv0903, 0x20}, {sim::DemodChip::Stv0913, 0x51}, {sim::DemodChip::Stv0910, 0x51}};
    for (const auto& [type, identity] : chips) {
        // A fresh board for each chip lets all three sit at the same address, 0xD0.
        Bus bus;
        auto chip = bus.attach(0xD0, type);
        uint8_t v = 0;
        ASSERT_TRUE(bus.read(0xD0, 0xF100, v));
        EXPECT_EQ(v, identity);
        chip->setIdentity(0x33);
        ASSERT_TRUE(bus.read(0xD0, 0xF100, v));
        EXPECT_EQ(v, 0x33);
    }
}

TEST(SimDemodulator, OwnedRegistersKeepTheModelsValue)
{
    Bus bus;
    auto chip = bus.attach(0xD0, sim::DemodChip::Stv0903);
    // After own(), a bus write is still acknowledged but leaves the value alone, while setReg()
    // from the model's side still changes it.
    chip->own(0xF536);
    chip->setReg(0xF536, 0x12);
    ASSERT_TRUE(bus.write(0xD0, 0xF536, 0xFF));
    uint8_t v = 0;
    ASSERT_TRUE(bus.read(0xD0, 0xF536, v));
    EXPECT_EQ(v, 0x12);
}

TEST(SimDemodulator, PathTwoSitsBelowPathOneOnTheDualChip)
{
    const sim::Demodulator dual(sim::DemodChip::Stv0910);
    const sim::Demodulator single(sim::DemodChip::Stv0903);
    // Path 2 lies 0x200 below path 1 (0xF40A becomes 0xF20A), except that 0xF12A pairs with its
    // neighbour 0xF12B. 0xF1B6 and 0xFF11 are the same for both paths, and path 1 or a single chip
    // gets its address back unchanged.
    const struct {
        const sim::Demodulator* chip;
        int path;
        uint16_t path1, address;
    } cases[] = {
        {&dual, 2, 0xF40A, 0xF20A},   {&dual, 2, 0xF5FF, 0xF3FF},   {&dual, 2, 0xF12A, 0xF12B},
        {&dual, 2, 0xF1B6, 0xF1B6},   {&dual, 2, 0xFF11, 0xFF11},   {&dual, 1, 0xF40A, 0xF40A},
        {&single, 2, 0xF40A, 0xF40A}, {&single, 1, 0xF12A, 0xF12A},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.chip->pathAddress(c.path, c.path1), c.address) << c.path << " " << std::hex << c.path1;
}

TEST(SimDemodulator, RepeaterGatesTheTunerBus)
{
    Bus bus;
    auto chip = bus.attach(0xD2, sim::DemodChip::Stv0910);
    auto tuner = std::make_shared<sim::RegisterFileDevice>(1, 25);
    tuner->setReg(0, 0x75);
    // The condition has to be evaluated as the bus is used, because the repeater opens and closes
    // after this attach. It asks for either path, which is why opening path 2 alone is enough
    // further down.
    bus.board.channelA().attach(0xC0, tuner, [chip] { return chip->anyRepeaterOpen(); });

    EXPECT_FALSE(chip->repeaterOpen());
    EXPECT_FALSE(bus.board.i2c().I2cWriteSingleByte(0xC0, 0x00)); // closed: nobody answers

    uint8_t v = 0;
    ASSERT_TRUE(bus.board.i2c().ReadTunerRegisterAtD2(0xC0, 0x00, v)); // opens with 0xB8, closes with 0x38
    EXPECT_EQ(v, 0x75);
    EXPECT_FALSE(chip->repeaterOpen());

    // Path 2's repeater register opens it too.
    ASSERT_TRUE(bus.write(0xD2, 0xF12B, 0x80));
    EXPECT_TRUE(chip->repeaterOpen(2));
    EXPECT_FALSE(chip->repeaterOpen(1));
    EXPECT_TRUE(bus.board.i2c().I2cWriteSingleByte(0xC0, 0x00));
}

TEST(SimDemodulator, RefusedRegisterIsNotAcknowledged)
{
    Bus bus;
    auto chip = bus.attach(0xD0, sim::DemodChip::Stv0903);
    // Unlike an identity write, a refused one fails at the master and never enters the log, so
    // only the write to 0xF537 is listed.
    chip->refuseWrites(0xF536);
    EXPECT_FALSE(bus.write(0xD0, 0xF536, 0xFF));
    EXPECT_TRUE(bus.write(0xD0, 0xF537, 0xFF));
    EXPECT_EQ(chip->writes(), (Writes{{0xF537, 0xFF}}));
    chip->clearRefusals();
    EXPECT_TRUE(bus.write(0xD0, 0xF536, 0xFF));
}

} // namespace
} // namespace ondrel::testing
