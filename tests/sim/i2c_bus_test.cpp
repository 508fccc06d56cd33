// The pin-level I2C bus and the register-file device, driven line by line as a master would.
#include "sim/i2c_bus.h"
#include "sim/register_file_device.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace ondrel::testing {
namespace {

using K = sim::I2cEvent::Kind;

// A bit-banging master on the bus lines.
struct Master {
    sim::I2cBus bus;

    void start()
    {
        bus.drive(true, true);
        bus.drive(true, false);
        bus.drive(false, false);
    }
    void stop()
    {
        bus.drive(false, false);
        bus.drive(true, false);
        bus.drive(true, true);
    }
    bool write(uint8_t b)
    {
        for (int i = 7; i >= 0; --i) {
            const bool bit = (b >> i) & 1;
            bus.drive(false, bit);
            bus.drive(true, bit);
            bus.drive(false, bit);
        }
        bus.drive(false, true);
        bus.drive(true, true);
        const bool ack = !bus.sda();
        bus.drive(false, true);
        return ack;
    }
    uint8_t read(bool ack)
    {
        uint8_t b = 0;
        bus.drive(false, true);
        for (int i = 0; i < 8; ++i) {
            bus.drive(true, true);
            b = static_cast<uint8_t>((b << 1) | (bus.sda() ? 1 : 0));
            bus.drive(false, true);
        }
        bus.drive(false, !ack);
        bus.drive(true, !ack);
        bus.drive(false, !ack);
        return b;
    }
};

TEST(SimI2cBus, RegisterFileWithSixteenBitPointer)
{
    Master m;
    auto dev = std::make_shared<sim::RegisterFileDevice>(2);
    m.bus.attach(0xD0, dev);

    m.start();
    EXPECT_TRUE(m.write(0xD0));
    EXPECT_TRUE(m.write(0xF1));
    EXPECT_TRUE(m.write(0x2A));
    EXPECT_TRUE(m.write(0x11));
    EXPECT_TRUE(m.write(0x22)); // auto-increment
    m.stop();
    EXPECT_EQ(dev->reg(0xF12A), 0x11);
    EXPECT_EQ(dev->reg(0xF12B), 0x22);

    // A pointer-only write, STOP, then a read in its own transaction: the pointer survives the STOP.
    m.start();
    EXPECT_TRUE(m.write(0xD0));
    EXPECT_TRUE(m.write(0xF1));
    EXPECT_TRUE(m.write(0x2A));
    m.stop();
    m.start();
    EXPECT_TRUE(m.write(0xD1));
    EXPECT_EQ(m.read(true), 0x11);
    EXPECT_EQ(m.read(false), 0x22);
    m.stop();
    EXPECT_EQ(dev->pointer(), 0xF12Cu);

    // A repeated START keeps the transaction going.
    m.start();
    EXPECT_TRUE(m.write(0xD0));
    EXPECT_TRUE(m.write(0xF1));
    EXPECT_TRUE(m.write(0x2B));
    m.start();
    EXPECT_TRUE(m.write(0xD1));
    EXPECT_EQ(m.read(false), 0x22);
    m.stop();
}

TEST(SimI2cBus, EightBitPointerAndReadsBeyondTheFile)
{
    Master m;
    auto dev = std::make_shared<sim::RegisterFileDevice>(1, 4);
    m.bus.attach(0xC0, dev);
    dev->setReg(3, 0x5A);
    m.start();
    EXPECT_TRUE(m.write(0xC0));
    EXPECT_TRUE(m.write(0x03));
    m.start();
    EXPECT_TRUE(m.write(0xC1));
    EXPECT_EQ(m.read(true), 0x5A);
    EXPECT_EQ(m.read(false), 0xFF); // past the last register
    m.stop();
}

TEST(SimI2cBus, LogShowsConditionsBytesAndAcknowledges)
{
    Master m;
    m.bus.attach(0xD0, std::make_shared<sim::RegisterFileDevice>(2));
    m.start();
    EXPECT_FALSE(m.write(0xA0)); // nobody there
    EXPECT_FALSE(m.write(0x01)); // and nobody takes what follows
    m.stop();
    m.start();
    EXPECT_TRUE(m.write(0xD1));
    m.read(false);
    m.stop();
    const std::vector<sim::I2cEvent> expected = {
        {K::Start}, {K::Byte, 0xA0, false, false}, {K::Byte, 0x01, false, false}, {K::Stop},
        {K::Start}, {K::Byte, 0xD1, true, false},  {K::Byte, 0x00, false, true},  {K::Stop},
    };
    EXPECT_EQ(m.bus.log(), expected);
}

TEST(SimI2cBus, LinesChangingTogetherMoveDataWhileTheClockIsLow)
{
    Master m;
    m.bus.drive(false, true);
    m.bus.drive(true, false); // SDA falls first, then SCL rises: a data bit, no START
    m.bus.drive(false, true); // SCL falls first, then SDA rises: no STOP
    EXPECT_TRUE(m.bus.log().empty());
}

TEST(SimI2cBus, FaultsRefuseTheGivenByteTheGivenNumberOfTimes)
{
    Master m;
    auto dev = std::make_shared<sim::RegisterFileDevice>(1);
    m.bus.attach(0xC0, dev);
    m.bus.setFaults({{0xC0, 0, 2}, {0xC0, 2, -1}});
    auto transaction = [&] {
        m.start();
        const bool a = m.write(0xC0);
        const bool r = a && m.write(0x05);
        const bool v = r && m.write(0x66);
        m.stop();
        return std::vector<bool>{a, r, v};
    };
    EXPECT_EQ(transaction(), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(transaction(), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(transaction(), (std::vector<bool>{true, true, false})); // the address, then the value refused
    EXPECT_EQ(dev->reg(0x05), 0x00);
    EXPECT_TRUE(dev->writes().empty());
}

TEST(SimI2cBus, AFaultStartsAtTheTransactionItNames)
{
    Master m;
    auto dev = std::make_shared<sim::RegisterFileDevice>(1);
    m.bus.attach(0xC0, dev);
    auto other = std::make_shared<sim::RegisterFileDevice>(1);
    m.bus.attach(0xC8, other);
    // The value of the device's third transaction (counted from 0: the second) is refused once; the
    // other device's transactions do not count.
    m.bus.setFaults({{0xC0, 2, 1, 2}});
    auto transaction = [&](uint8_t device, uint8_t reg) {
        m.start();
        const bool ok = m.write(device) && m.write(reg) && m.write(0x66);
        m.stop();
        return ok;
    };
    EXPECT_TRUE(transaction(0xC0, 1));
    EXPECT_TRUE(transaction(0xC8, 1));
    EXPECT_TRUE(transaction(0xC0, 2));
    EXPECT_FALSE(transaction(0xC0, 3));
    EXPECT_TRUE(transaction(0xC0, 4));
    EXPECT_EQ(dev->writes(), (std::vector<std::pair<uint32_t, uint8_t>>{{1, 0x66}, {2, 0x66}, {4, 0x66}}));
}

} // namespace
} // namespace ondrel::testing
