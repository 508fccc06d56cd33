// Transactions sent whole against the byte-by-byte path on the simulated board: the same conditions, bytes,
// acknowledges and held line states on the bus; runs of transactions; refusing devices and a silent engine
// (stray answer bytes: mpsse_engine_test.cpp; every routine of several transactions with a refusing
// device: refusal_table_test.cpp).
#include "mpsse_fixture.h"

#include "hardware/displays/digole.h"
#include "hardware/displays/display_bus.h"
#include "hardware/displays/oled.h"
#include "sim/digole_display.h"

#include <algorithm>
#include <functional>

namespace ondrel::testing {
namespace {

struct BusRecord {
    std::vector<sim::I2cEvent> events;
    std::vector<sim::LineState> lines;        // but for the single-byte display writes'
    std::vector<sim::LineState> digoleLines;  // those, each state once however long it was held
    std::vector<int> results; // each transfer's result, then the values it read
};

// The line states as they change, each once.
std::vector<sim::LineState> Changes(const std::vector<sim::LineState>& lines)
{
    std::vector<sim::LineState> changes;
    for (const sim::LineState& l : lines)
        if (changes.empty() || !(changes.back() == l))
            changes.push_back(l);
    return changes;
}

struct NimCase {
    int kind;
    uint8_t demod;
};

// Every transfer kind the module has: demodulator registers, tuner (and LNA) registers through the
// repeater in the forms that apply, the STB6100 block, the display writes and the GPIO reads.
BusRecord RunTransfers(const NimCase& nim, bool batched)
{
    sim::Scenario s = sim::defaultScenario();
    s.bridges[0].frontEnd.nimKind = nim.kind;
    s.bridges[0].displays.oledAddress = 0x78;
    s.bridges[0].displays.digole = true;
    SimBoard board(s, batched, true);
    EXPECT_TRUE(board.start());
    board.channelA().setRecordLines(true);
    hw::MpsseI2c& i2c = board.i2c();
    BusRecord r;
    const auto note = [&](bool ok, std::initializer_list<int> values = {}) {
        r.results.push_back(ok);
        r.results.insert(r.results.end(), values);
    };
    uint8_t v = 0;
    // Each read's value is noted after the read.
    const auto read = [&](bool ok) { note(ok, {v}); };
    read(i2c.ReadDemodRegister(nim.demod, 0xF100, v));
    note(i2c.WriteDemodRegister(nim.demod, 0xF536, 0x5A));
    read(i2c.ReadDemodRegister(nim.demod, 0xF536, v));
    if (nim.kind == 3) {
        std::array<uint8_t, 12> block{};
        const bool ok = i2c.ReadStb6100Block(0xC0, block);
        note(ok, {block[0], block[5], block[11]});
    } else {
        note(i2c.WriteTunerRegister(nim.demod, 0xC0, 0x02, 0x41));
        read(i2c.ReadTunerRegister(nim.demod, 0xC0, 0x02, v));
        if (nim.demod == 0xD2)
            read(i2c.ReadTunerRegisterAtD2(0xC0, 0x01, v));
        if (nim.demod == 0xD0)
            read(i2c.ReadTunerRegisterOpenAtD0(nim.demod, 0xC0, 0x01, v));
    }
    if (nim.kind == 6) {
        note(i2c.WriteTunerRegister(nim.demod, 0xC8, 0x00, 0x12));
        read(i2c.ReadTunerRegister(nim.demod, 0xCE, 0x03, v));
    }
    // Runs longer than one write holds.
    std::vector<hw::RegisterWrite> writes;
    std::vector<uint16_t> regs;
    for (uint16_t k = 0; k < 40; ++k) {
        writes.push_back({static_cast<uint16_t>(0xF200 + k), static_cast<uint8_t>(k * 7)});
        regs.push_back(static_cast<uint16_t>(0xF200 + k));
    }
    note(i2c.WriteDemodRegisters(nim.demod, writes) == writes.size());
    std::vector<uint8_t> values(regs.size());
    note(i2c.ReadDemodRegisters(nim.demod, regs, values.data()) == regs.size(), {values[0], values[39]});
    note(i2c.I2cWriteRegister8(0x78, 0x00, 0xAF));
    note(i2c.I2cWriteRegister8(0x78, 0x40, 0x81));
    // The OLED's units: a text in both fonts, a clear.
    hw::Oled oled(hw::DisplayBusOn(i2c));
    note(oled.OledWriteText(0, 6, "RF level:  -65 dBm  ", 1));
    note(oled.OledWriteText(40, 0, "Tuner A", 2));
    note(oled.OledClear());
    // The single-byte writes hold the wait after the address on the lines when sent whole.
    const size_t beforeDigole = board.channelA().lineLog().size();
    note(i2c.I2cWriteSingleByte(0x4E, 'C'));
    note(i2c.I2cWriteSingleByte(0x4E, 'L'));
    note(hw::Digole(hw::DisplayBusOn(i2c)).DigoleWriteText("A text longer than one write holds"));
    const size_t afterDigole = board.channelA().lineLog().size();
    const auto high = board.gpio().ReadHighGpio();
    const auto low = board.gpio().ReadLowGpio();
    note(high.has_value() && low.has_value(), {high.value_or(0), low.value_or(0)});
    r.events = board.channelA().busLog();
    const std::vector<sim::LineState> lines = board.channelA().lineLog();
    r.lines.assign(lines.begin(), lines.begin() + static_cast<ptrdiff_t>(beforeDigole));
    r.lines.insert(r.lines.end(), lines.begin() + static_cast<ptrdiff_t>(afterDigole), lines.end());
    r.digoleLines = Changes({lines.begin() + static_cast<ptrdiff_t>(beforeDigole), lines.begin() + static_cast<ptrdiff_t>(afterDigole)});
    EXPECT_TRUE(board.messages.empty());
    return r;
}

class BatchedBus : public ::testing::TestWithParam<NimCase> {};

TEST_P(BatchedBus, SameBusAsByteByByte)
{
    const BusRecord byByte = RunTransfers(GetParam(), false);
    const BusRecord batched = RunTransfers(GetParam(), true);
    EXPECT_EQ(batched.results, byByte.results);
    EXPECT_GT(byByte.events.size(), 50u);
    EXPECT_GT(byByte.lines.size(), 1000u);
    EXPECT_EQ(batched.events.size(), byByte.events.size());
    EXPECT_TRUE(batched.events == byByte.events);
    EXPECT_EQ(batched.lines.size(), byByte.lines.size());
    EXPECT_TRUE(batched.lines == byByte.lines);
    EXPECT_GT(byByte.digoleLines.size(), 100u);
    EXPECT_TRUE(batched.digoleLines == byByte.digoleLines);
    // Every transfer succeeded and read what the chips hold.
    EXPECT_EQ(byByte.results[0], 1);
    EXPECT_EQ(byByte.results[4], 0x5A);
}

INSTANTIATE_TEST_SUITE_P(NimKinds, BatchedBus,
                         ::testing::Values(NimCase{1, 0xD0}, NimCase{2, 0xD0}, NimCase{3, 0xD4}, NimCase{4, 0xD0},
                                           NimCase{5, 0xD2}, NimCase{6, 0xD2}, NimCase{7, 0xD6}),
                         [](const auto& p) { return "Kind" + std::to_string(p.param.kind); });

// What each transfer costs in USB transfers when it is sent whole: one write, one read.
TEST(BatchedCost, OneWriteAndOneReadPerTransaction)
{
    SimBoard board(sim::defaultScenario(), true);
    ASSERT_TRUE(board.start());
    board.attach(0xD0, 2)->setReg(0xF100, 0x20);
    uint8_t v = 0;
    const std::vector<std::pair<const char*, std::function<bool()>>> transfers = {
        {"read", [&] { return board.i2c().ReadDemodRegister(0xD0, 0xF100, v); }},
        {"write", [&] { return board.i2c().WriteDemodRegister(0xD0, 0xF100, 0x21); }},
        {"gpio", [&] { return board.gpio().ReadHighGpio().has_value(); }},
    };
    for (const auto& [name, transfer] : transfers) {
        SCOPED_TRACE(name);
        board.channelA().resetUsbCounters();
        ASSERT_TRUE(transfer());
        const auto c = board.channelA().usbCounters();
        EXPECT_EQ(c.writes, 1u);
        EXPECT_EQ(c.reads, 1u);
        EXPECT_EQ(c.statusPolls, 0u);
    }
    EXPECT_EQ(v, 0x20);
}

// The display writes sent whole: a line of OLED text is its first position, then one write for each two
// characters (their data and the next position); every Digole byte is a write of its own.
TEST(BatchedCost, DisplayUnits)
{
    sim::Scenario s = sim::defaultScenario();
    s.bridges[0].displays = {0x78, true};
    SimBoard board(s, true, true);
    ASSERT_TRUE(board.start());
    board.channelA().resetUsbCounters();
    ASSERT_TRUE(hw::Oled(hw::DisplayBusOn(board.i2c())).OledWriteText(0, 7, "MER:        12.3dB  ", 1));
    EXPECT_EQ(board.channelA().usbCounters().writes, 1u + 10u);
    EXPECT_EQ(board.channelA().usbCounters().reads, 1u + 10u);
    board.channelA().resetUsbCounters();
    hw::Digole digole(hw::DisplayBusOn(board.i2c()));
    ASSERT_TRUE(digole.DigoleSetTextPosition(10, 6) && digole.DigoleWriteText("12.3dB   "));
    EXPECT_EQ(board.channelA().usbCounters().writes, 4u + 12u);
    EXPECT_EQ(board.channelA().usbCounters().reads, 4u + 12u);
}

// The single-byte display write waits 10 us between the address and the byte. Sent whole, the wait is
// held on the lines in the same USB write; measured on the bus lines' times, from the clock's fall that
// ends the address's acknowledge bit to its rise for the byte's first bit.
TEST(BatchedDisplayWrite, HoldsTheWaitAfterTheAddress)
{
    for (const bool whole : {true, false}) {
        SCOPED_TRACE(whole ? "sent whole" : "byte by byte");
        sim::Scenario s = sim::defaultScenario();
        s.bridges[0].displays.digole = true;
        SimBoard board(s, whole, true);
        ASSERT_TRUE(board.start());
        board.channelA().setRecordLines(true);
        ASSERT_TRUE(board.i2c().I2cWriteSingleByte(0x4E, 'C'));
        if (whole) {
            EXPECT_EQ(board.channelA().usbCounters().writes, 1u);
        }
        const std::vector<sim::LineState> lines = board.channelA().lineLog();
        const std::vector<int64_t> times = board.channelA().lineTimes();
        ASSERT_EQ(times.size(), lines.size());
        std::vector<int64_t> rises, falls;
        for (size_t i = 1; i < lines.size(); ++i) {
            if (!lines[i - 1].scl && lines[i].scl)
                rises.push_back(times[i]);
            if (lines[i - 1].scl && !lines[i].scl)
                falls.push_back(times[i]);
        }
        // START's fall, then nine clock pulses for the address and its acknowledge, nine for the byte.
        ASSERT_GE(falls.size(), 19u);
        ASSERT_GE(rises.size(), 18u);
        EXPECT_TRUE(std::is_sorted(times.begin(), times.end()));
        const int64_t hold = rises[9] - falls[9];
        EXPECT_GE(hold, 10'000) << "ns";
        if (whole) {
            EXPECT_LT(hold, 20'000) << "ns: held on the lines, not by the host";
        }
        // The address's own acknowledge clock and the byte's first bit are ordinary bit times.
        EXPECT_LT(rises[8] - falls[8], 10'000);
        EXPECT_LT(falls[10] - rises[9], 10'000);
    }
}

// The simulated Digole display witnesses the hold: the board time from its address's acknowledge to the
// byte after it is at least 10 us longer than in a write to it without the hold (the address, a control
// byte and a value), whichever way the transactions go.
TEST(BatchedDisplayWrite, TheDigoleSeesTheHoldAfterItsAddress)
{
    for (const bool whole : {true, false}) {
        SCOPED_TRACE(whole ? "sent whole" : "byte by byte");
        SimBoard board(sim::defaultScenario(), whole);
        ASSERT_TRUE(board.start());
        auto screen = std::make_shared<sim::DigoleDisplay>();
        board.channelA().attach(hw::Digole::Address, screen);
        hw::Digole digole(hw::DisplayBusOn(board.i2c()));
        ASSERT_TRUE(digole.DigoleSendText({'C', 'L'}));
        // Zero bytes, which the display ignores between commands.
        ASSERT_TRUE(board.i2c().I2cWriteRegister8(hw::Digole::Address, 0, 0));
        const std::vector<int64_t> holds = screen->holdsAfterAddress();
        ASSERT_EQ(holds.size(), 3u);
        for (const int64_t held : {holds[0], holds[1]})
            EXPECT_GE(held - holds[2], 10'000) << "ns held after the address";
        EXPECT_EQ(screen->commands(), std::vector<std::string>{"CL"});
    }
}

// A run with a refused transaction in it: those before it are done, it is done on its own, and the run
// goes on in whole writes from the one after it.
TEST(BatchedRun, RefusedTransactionIsDoneOnItsOwn)
{
    struct Case {
        const char* name;
        sim::NackFault fault;
        size_t done;
    };
    for (const Case& c : {Case{"value refused twice", {0xD0, 3, 2}, 19}, Case{"address refused always", {0xD0, 0, -1}, 0}}) {
        SCOPED_TRACE(c.name);
        SimBoard board(sim::defaultScenario(), true);
        ASSERT_TRUE(board.start());
        auto demod = board.attach(0xD0, 2);
        std::vector<hw::RegisterWrite> writes;
        for (uint16_t k = 0; k < 30; ++k)
            writes.push_back({static_cast<uint16_t>(0xF300 + k), static_cast<uint8_t>(0x80 + k)});
        // The first eleven go through; the fault starts with the twelfth, the first of the next run.
        ASSERT_EQ(board.i2c().WriteDemodRegisters(0xD0, std::span(writes).first(11)), 11u);
        board.channelA().setNackFaults({c.fault});

        EXPECT_EQ(board.i2c().WriteDemodRegisters(0xD0, std::span(writes).subspan(11)), c.done);
        for (size_t k = 0; k < writes.size(); ++k)
            EXPECT_EQ(demod->reg(writes[k].address), k < 11 || c.done ? writes[k].value : 0) << k;
        std::vector<uint16_t> regs;
        for (const auto& w : writes)
            regs.push_back(w.address);
        std::vector<uint8_t> values(regs.size(), 0xEE);
        const size_t read = board.i2c().ReadDemodRegisters(0xD0, regs, values.data());
        EXPECT_EQ(read, c.done ? regs.size() : 0u);
        if (c.done)
            for (size_t k = 0; k < regs.size(); ++k)
                EXPECT_EQ(values[k], writes[k].value);
        else
            EXPECT_EQ(values[0], 0);
    }
}

// A refusing device: the transaction sent whole is refused, then done byte by byte with the retry counts
// of that path. Bytes after the refused one are clocked on the bus in the whole try (and a device that
// refuses a number of times counts those too), so the counts on the bus are those of the byte path plus
// what the whole try clocked.
struct RefusalCase {
    const char* name;
    bool write;
    sim::NackFault fault; // at 0xD0
    bool succeeds;
    int addressTries; // 0xD0 on the bus
    int registerHighTries;
    int valueTries; // 0x55 (writes), 0xD1 (reads)
};

class BatchedRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(BatchedRefusal, ByteByByteRetriesAfterTheWholeTry)
{
    const RefusalCase& c = GetParam();
    SimBoard board(sim::defaultScenario(), true);
    ASSERT_TRUE(board.start());
    auto demod = board.attach(0xD0, 2);
    demod->setReg(0xF12A, 0x38);
    sim::NackFault fault = c.fault;
    fault.address = 0xD0;
    board.channelA().setNackFaults({fault});

    uint8_t value = 0xEE;
    const bool ok = c.write ? board.i2c().WriteDemodRegister(0xD0, 0xF12A, 0x55)
                            : board.i2c().ReadDemodRegister(0xD0, 0xF12A, value);

    EXPECT_EQ(ok, c.succeeds);
    EXPECT_EQ(board.written(0xD0), c.addressTries);
    EXPECT_EQ(board.written(0xF1), c.registerHighTries);
    EXPECT_EQ(board.written(c.write ? 0x55 : 0xD1), c.valueTries);
    if (c.write)
        EXPECT_EQ(demod->reg(0xF12A), c.succeeds ? 0x55 : 0x38);
    else
        EXPECT_EQ(value, c.succeeds ? 0x38 : 0x00);
    EXPECT_TRUE(board.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Demodulator, BatchedRefusal,
    ::testing::Values(
        // The whole try's read address is refused too (the fault counts it): one try less on the byte path.
        RefusalCase{"ReadAddressSixthTry", false, {0, 0, 5}, true, 1 + 4, 1 + 1, 1 + 1},
        RefusalCase{"ReadAddressNeverAcknowledged", false, {0, 0, -1}, false, 1 + 26 * 26, 1, 1},
        // The whole try's low register byte is refused as well, in place of the high one.
        RefusalCase{"ReadRegisterByteResentAlone", false, {0, 1, 3}, true, 1 + 1, 1 + 2, 1 + 1},
        RefusalCase{"ReadRegisterByteNeverAcknowledged", false, {0, 1, -1}, false, 1 + 26, 1 + 26 * 26, 1},
        // The whole try's refusal is one of the eleven: the byte path's first transaction gets through.
        RefusalCase{"WriteAddressSecondTransaction", true, {0, 0, 11}, true, 1 + 11, 1 + 1, 1 + 1},
        RefusalCase{"WriteAddressNeverAcknowledged", true, {0, 0, -1}, false, 1 + 13 * 11, 1 + 13 * 11, 1 + 13 * 11},
        RefusalCase{"WriteRegisterByteNeverAcknowledged", true, {0, 1, -1}, false, 1 + 13, 1 + 13 * 11,
                    1 + 13 * 11}),
    [](const auto& p) { return std::string(p.param.name); });

// A device behind the repeater that refuses: the whole try (device transaction and closing write in one
// write) is refused, the repeater is opened again and the transfer done byte by byte with that path's
// tries. Results and the repeater's state at the end equal the byte path's; the bus carries one more
// opening, and one more try of the device's address unless the whole try took the fault's only refusal.
struct RepeaterRefusal {
    const char* name;
    sim::NackFault fault;
    uint8_t device;
    bool read;
    int moreAddressTries;
};

class BatchedRepeaterRefusal : public ::testing::TestWithParam<RepeaterRefusal> {};

TEST_P(BatchedRepeaterRefusal, OpenedAgainForTheByteByBytePath)
{
    const RepeaterRefusal& c = GetParam();
    struct Seen {
        bool ok;
        uint8_t value;
        uint8_t repeater;
        int addressTries;
        int openings;
    };
    const auto run = [&](bool batched) {
        SimBoard board(sim::defaultScenario(), batched, true);
        EXPECT_TRUE(board.start());
        board.channelA().setNackFaults({c.fault});
        uint8_t value = 0xEE;
        const bool ok = c.read ? board.i2c().ReadTunerRegister(0xD2, c.device, 0x02, value)
                               : board.i2c().WriteTunerRegister(0xD2, c.device, 0x02, 0x41);
        Seen seen{ok, value, 0, board.written(c.device), board.written(0xB8)};
        board.channelA().setNackFaults({});
        EXPECT_TRUE(board.i2c().ReadDemodRegister(0xD2, hw::MpsseI2c::RepeaterRegister, seen.repeater));
        if (!c.read && ok) {
            EXPECT_TRUE(board.i2c().ReadTunerRegister(0xD2, c.device, 0x02, seen.value));
        }
        EXPECT_TRUE(board.messages.empty());
        return seen;
    };
    const Seen byByte = run(false);
    const Seen batched = run(true);
    EXPECT_EQ(batched.ok, byByte.ok);
    EXPECT_EQ(batched.value, byByte.value);
    EXPECT_EQ(batched.repeater, hw::MpsseI2c::I2cRepeaterValue);
    EXPECT_EQ(byByte.repeater, hw::MpsseI2c::I2cRepeaterValue);
    EXPECT_EQ(batched.addressTries, byByte.addressTries + c.moreAddressTries);
    EXPECT_EQ(batched.openings, byByte.openings + 1);
}

INSTANTIATE_TEST_SUITE_P(
    Tuner, BatchedRepeaterRefusal,
    ::testing::Values(RepeaterRefusal{"WriteAddressRefusedOnce", {0xC0, 0, 1}, 0xC0, false, 0},
                      RepeaterRefusal{"WriteToAbsentDevice", {}, 0xC4, false, 1},
                      RepeaterRefusal{"ReadAddressRefusedOnce", {0xC0, 0, 1}, 0xC0, true, 0},
                      RepeaterRefusal{"ReadFromAbsentDevice", {}, 0xC4, true, 1}),
    [](const auto& p) { return std::string(p.param.name); });

// A silent engine: every transfer fails within two answer time-outs (the whole try's and the first byte's),
// a read leaves 0.
TEST(BatchedAnswers, SilentEngineFailsWithinItsBound)
{
    SimBoard board(sim::defaultScenario(), true);
    ASSERT_TRUE(board.start());
    board.attach(0xD0, 2);
    board.channelA().setEngineSilent(true);
    const std::vector<std::function<bool(uint8_t&)>> transfers = {
        [&](uint8_t& v) { return board.i2c().ReadDemodRegister(0xD0, 0xF000, v); },
        [&](uint8_t&) { return board.i2c().WriteDemodRegister(0xD0, 0xF000, 1); },
        [&](uint8_t&) { return board.i2c().I2cWriteRegister8(0x78, 0x00, 0xAF); },
        [&](uint8_t&) { return board.gpio().ReadHighGpio().has_value(); },
    };
    for (size_t i = 0; i < transfers.size(); ++i) {
        SCOPED_TRACE(i);
        const int64_t before = board.clock.nowMicros();
        uint8_t value = 0x99;
        EXPECT_FALSE(transfers[i](value));
        if (i == 0) {
            EXPECT_EQ(value, 0);
        }
        EXPECT_LE(board.clock.nowMicros() - before, 2 * hw::MpsseEngine::AnswerTimeoutMicros + 5'000);
    }
    EXPECT_TRUE(board.messages.empty());
}

} // namespace
} // namespace ondrel::testing
