// Retry counts of the register transfers against devices that refuse bytes.
#include "mpsse_fixture.h"

namespace ondrel::testing {
namespace {

// One register transfer against a demodulator that refuses bytes. The counts are what the bus log
// must show, and they pin how the retries nest: tries of a single byte inside a transaction, and
// transactions repeated around them.
struct RetryCase {
    const char* name;
    bool write;            // WriteDemodRegister(0xD0, 0xF12A, 0x55), else ReadDemodRegister(0xD0, 0xF12A)
    // The table leaves the address 0 and the test fills it in. The second number is the refused
    // byte's place in the transaction (0 address, 1 register high byte, 3 value), the third how
    // often it is refused, -1 meaning for good.
    sim::NackFault fault;  // at 0xD0
    bool succeeds;
    int addressTries;      // 0xD0 on the bus
    int registerHighTries; // 0xF1 on the bus
    int valueTries;        // 0x55 on the bus (writes only)
};

class MpsseRetry : public ::testing::TestWithParam<RetryCase> {};

// For example, a write whose address is refused 11 times uses up its first transaction's tries.
// The register and value bytes still go out 11 times each, and the second transaction succeeds at
// once, so each count is 11 + 1 = 12. A read refused 26 times sends the address 26 + 1 = 27 times
// but the register byte only once, because it never goes past a refused step.
TEST_P(MpsseRetry, AttemptsAndResult)
{
    const RetryCase& c = GetParam();
    SimBoard board;
    ASSERT_TRUE(board.start());
    auto demod = board.attach(0xD0, 2);
    // A known content that differs from the 0x55 written, so a failed write can be seen to have
    // left the register alone.
    demod->setReg(0xF12A, 0x38);
    sim::NackFault fault = c.fault;
    fault.address = 0xD0;
    board.channelA().setNackFaults({fault});

    bool ok = false;
    // Neither the register's content nor zero, so both outcomes below show that the read stored
    // something.
    uint8_t value = 0xEE;
    if (c.write)
        ok = board.i2c().WriteDemodRegister(0xD0, 0xF12A, 0x55);
    else
        ok = board.i2c().ReadDemodRegister(0xD0, 0xF12A, value);

    EXPECT_EQ(ok, c.succeeds);
    // Counting by value works because the bytes of these transfers (0xD0, 0xF1, 0x2A, 0x55, 0xD1)
    // all differ.
    EXPECT_EQ(board.written(0xD0), c.addressTries);
    EXPECT_EQ(board.written(0xF1), c.registerHighTries);
    if (c.write) {
        EXPECT_EQ(board.written(0x55), c.valueTries);
        EXPECT_EQ(demod->reg(0xF12A), c.succeeds ? 0x55 : 0x38);
    } else {
        // A failed read does not leave the caller's variable as it was: it is set to 0.
        EXPECT_EQ(value, c.succeeds ? 0x38 : 0x00);
        // The read address follows the repeated START, which is reached only after the register
        // address was acknowledged.
        EXPECT_EQ(board.written(0xD1), c.succeeds ? 1 : 0);
    }
}

// Reads: 26 transactions of steps tried up to 26 times, a step only after the ones before it succeeded.
// Writes: 13 transactions of four steps tried up to 11 times, all four sent whatever happened before.
INSTANTIATE_TEST_SUITE_P(
    Demodulator, MpsseRetry,
    ::testing::Values(
        RetryCase{"ReadFirstTry", false, {0, 0, 0}, true, 1, 1, 0},
        RetryCase{"ReadAddressSixthTry", false, {0, 0, 5}, true, 6, 1, 0},
        RetryCase{"ReadAddressSecondTransaction", false, {0, 0, 26}, true, 27, 1, 0},
        RetryCase{"ReadAddressNeverAcknowledged", false, {0, 0, -1}, false, 26 * 26, 0, 0},
        RetryCase{"ReadRegisterByteResentAlone", false, {0, 1, 3}, true, 1, 4, 0},
        RetryCase{"ReadRegisterByteNeverAcknowledged", false, {0, 1, -1}, false, 26, 26 * 26, 0},
        RetryCase{"WriteFirstTry", true, {0, 0, 0}, true, 1, 1, 1},
        RetryCase{"WriteAddressSecondTransaction", true, {0, 0, 11}, true, 12, 12, 12},
        RetryCase{"WriteAddressNeverAcknowledged", true, {0, 0, -1}, false, 13 * 11, 13 * 11, 13 * 11},
        RetryCase{"WriteValueSecondTransaction", true, {0, 3, 11}, true, 2, 2, 12},
        RetryCase{"WriteRegisterByteNeverAcknowledged", true, {0, 1, -1}, false, 13, 13 * 11, 13 * 11}),
    [](const auto& p) { return std::string(p.param.name); });

// The tuner's failure must not skip the closing write, and the closing write's success must not
// hide the failure from the caller.
TEST(MpsseRepeater, RefusingTunerStillClosesTheRepeater)
{
    SimBoard board;
    ASSERT_TRUE(board.start());
    auto demod = board.attach(0xD0, 2);
    board.attach(0xC0, 1);
    board.channelA().setNackFaults({{0xC0, 0, -1}});

    EXPECT_FALSE(board.i2c().WriteTunerRegister(0xD0, 0xC0, 0x01, 0x02));

    // Tuner writes have their own limit: 11 transactions of 11 address tries, 121 in all, against
    // 13 transactions for a demodulator write.
    EXPECT_EQ(board.written(0xC0), 11 * 11);
    const std::vector<std::pair<uint32_t, uint8_t>> repeater = {{0xF12A, 0xB8}, {0xF12A, 0x38}};
    EXPECT_EQ(demod->writes(), repeater);
}

// Unlike a failed demodulator read, which gives 0, a read whose repeater cannot be opened leaves
// the caller's value untouched.
TEST(MpsseRepeater, FailedOpeningReturnsBeforeTheDevice)
{
    SimBoard board;
    ASSERT_TRUE(board.start());
    board.attach(0xC0, 1); // no demodulator at 0xD2
    uint8_t value = 0x77;

    EXPECT_FALSE(board.i2c().ReadTunerRegisterAtD2(0xC0, 0x00, value));

    EXPECT_EQ(value, 0x77);
    EXPECT_EQ(board.written(0xC0), 0);
    // Exactly 143 address bytes also show that no closing write was tried, as that would have
    // added more.
    EXPECT_EQ(board.written(0xD2), 13 * 11); // the opening write's own retries
}

// Bit 7 of 0xF12A is set in each opening value and clear in its closing one (0xB8 and 0x38, 0xC8
// and 0x48). The "D0" form opens at 0xD0 but closes at the address it is given, here 0xD6.
TEST(MpsseRepeater, ReadFormsOpenAndCloseWhereTheyShould)
{
    struct Form {
        const char* name;
        uint8_t openAt, openValue, closeAt, closeValue;
    };
    for (const Form& f : {Form{"given", 0xD6, 0xB8, 0xD6, 0x38}, Form{"D2", 0xD2, 0xB8, 0xD2, 0x38},
                          Form{"D0", 0xD0, 0xC8, 0xD6, 0x48}}) {
        SCOPED_TRACE(f.name);
        SimBoard board;
        ASSERT_TRUE(board.start());
        auto opener = board.attach(f.openAt, 2);
        // With one address for both, the same device must serve as opener and closer, so that the
        // first and last entries come from a single list of writes.
        auto closer = f.closeAt == f.openAt ? opener : board.attach(f.closeAt, 2);
        auto tuner = board.attach(0xC6, 1);
        tuner->setReg(0x05, 0xA5);
        uint8_t value = 0;
        bool ok = false;
        if (std::string(f.name) == "given")
            ok = board.i2c().ReadTunerRegister(0xD6, 0xC6, 0x05, value);
        else if (std::string(f.name) == "D2")
            ok = board.i2c().ReadTunerRegisterAtD2(0xC6, 0x05, value);
        else
            ok = board.i2c().ReadTunerRegisterOpenAtD0(0xD6, 0xC6, 0x05, value);
        EXPECT_TRUE(ok);
        EXPECT_EQ(value, 0xA5);
        EXPECT_EQ(opener->writes().front(), (std::pair<uint32_t, uint8_t>{0xF12A, f.openValue}));
        EXPECT_EQ(closer->writes().back(), (std::pair<uint32_t, uint8_t>{0xF12A, f.closeValue}));
    }
}

// The call takes no demodulator address: the repeater is expected at 0xD4, with the 0xC8 and 0x48
// pair.
TEST(MpsseRepeater, Stb6100BlockReadAcknowledgesEveryByte)
{
    SimBoard board;
    ASSERT_TRUE(board.start());
    auto demod = board.attach(0xD4, 2);
    auto tuner = board.attach(0xC0, 1, 12);
    for (uint32_t r = 0; r < 12; ++r)
        tuner->setReg(r, static_cast<uint8_t>(0x10 + r));
    std::array<uint8_t, 12> block{};

    ASSERT_TRUE(board.i2c().ReadStb6100Block(0xC0, block));

    for (size_t r = 0; r < 12; ++r)
        EXPECT_EQ(block[r], 0x10 + r);
    // Address bytes are logged with `read` false, so only data bytes count. All 12 are
    // acknowledged, the last one included, where an I2C master would commonly refuse it to end the
    // read.
    int acknowledgedReads = 0;
    for (const auto& e : board.channelA().busLog())
        acknowledgedReads += e.kind == sim::I2cEvent::Kind::Byte && e.read && e.ack;
    EXPECT_EQ(acknowledgedReads, 12);
    const std::vector<std::pair<uint32_t, uint8_t>> repeater = {{0xF12A, 0xC8}, {0xF12A, 0x48}};
    EXPECT_EQ(demod->writes(), repeater);
}

// Here, unlike with a refusing tuner, no closing write follows: the demodulator keeps 0xB8 and the
// tuner is never written.
TEST(MpsseRepeater, WithoutAPreciseClockTheTransferFailsAfterOpening)
{
    SimBoard board;
    ASSERT_TRUE(board.start());
    auto demod = board.attach(0xD0, 2);
    auto tuner = board.attach(0xC0, 1);
    // Changed only after the start, so that the set-up still runs with a precise clock.
    board.clock.setPrecise(false);

    EXPECT_FALSE(board.i2c().WriteTunerRegister(0xD0, 0xC0, 0x01, 0x02));

    EXPECT_EQ(tuner->writes().size(), 0u);
    const std::vector<std::pair<uint32_t, uint8_t>> openedOnly = {{0xF12A, 0xB8}};
    EXPECT_EQ(demod->writes(), openedOnly);
}

// A display write whose step is refused ends early, but always with a STOP on the bus.
TEST(MpsseDisplay, RefusedStepEndsWithStop)
{
    // `addressTries` shows that these writes are not repeated as whole transactions: a refused
    // address is tried 11 times within one, and a refusal of a later byte leaves the address sent
    // just once.
    struct Case {
        const char* name;
        sim::NackFault fault;
        bool registerForm;
        int addressTries;
    };
    for (const Case& c : {Case{"address", {0x4E, 0, -1}, false, 11}, Case{"data byte", {0x4E, 1, -1}, false, 1},
                          Case{"control byte", {0x78, 1, -1}, true, 1}, Case{"value", {0x78, 2, -1}, true, 1}}) {
        SCOPED_TRACE(c.name);
        SimBoard board;
        ASSERT_TRUE(board.start());
        board.attach(c.fault.address, 1);
        board.channelA().setNackFaults({c.fault});

        const bool ok = c.registerForm ? board.i2c().I2cWriteRegister8(0x78, 0x40, 0x12)
                                       : board.i2c().I2cWriteSingleByte(0x4E, 0x12);

        EXPECT_FALSE(ok);
        EXPECT_EQ(board.written(c.fault.address), c.addressTries);
        const auto log = board.channelA().busLog();
        // Must stop the test when the log is empty, since `back()` below needs an entry.
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.back().kind, sim::I2cEvent::Kind::Stop);
    }
}

TEST(MpsseDisplay, WritesReachTheDevice)
{
    SimBoard board;
    ASSERT_TRUE(board.start());
    auto oled = board.attach(0x78, 1);
    auto digole = std::make_shared<sim::RegisterFileDevice>(1);
    board.channelA().attach(0x4E, digole);

    EXPECT_TRUE(board.i2c().I2cWriteRegister8(0x78, 0x40, 0x12));
    EXPECT_TRUE(board.i2c().I2cWriteSingleByte(0x4E, 0x33));

    // The control byte 0x40 is taken as the register pointer, so the value 0x12 lands in that
    // register.
    EXPECT_EQ(oled->reg(0x40), 0x12);
    EXPECT_EQ(digole->pointer(), 0x33u); // a single byte lands as the pointer of a register file
}

} // namespace
} // namespace ondrel::testing
