// Start-up's I2C bring-up and board edition on the simulated board, in virtual time.
#include "app/bridge_bring_up.h"
#include "receiver/receiver_state.h"
#include "hardware/clock.h"
#include "sim/sim_library.h"
#include "hardware/i2c_master.h"
#include "sim/scenario.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ondrel::testing {
namespace {

using Lines = std::vector<std::string>;

// One start-up on a simulated board, from opening the channels to the I2C bring-up, with what it
// writes collected in memo and messages. A test may change the board through channelA() before
// run() or in its hook. The callbacks hold `this`, so the object must stay where it was built.
// Member order matters: the clock is installed before the constructor's body makes the library,
// and on destruction master goes before devices, and devices before library, as each was given the
// next by reference.
class StartUp {
public:
    explicit StartUp(const sim::Scenario& scenario)
    {
        std::string error;
        library = sim::SimLibrary::create(scenario, error);
        EXPECT_TRUE(library) << error;
        devices = std::make_unique<hw::BridgeDevices>(
            *library, [this](const std::string& m) { messages.push_back(m); },
            [this](const std::string& m) { messages.push_back(m); });
        master = std::make_unique<hw::I2cMaster>(*devices, [this](const std::string& m) { messages.push_back(m); });
        io.memo = [this](const std::string& line) { memo.push_back(line); };
        io.message = [this](const std::string& text) { messages.push_back(text); };
        io.repaint = [] {};
    }

    // `beforeI2c` runs once the channels are open.
    app::BringUpOutcome run(const std::function<void()>& beforeI2c = {})
    {
        app::BridgeBringUp bringUp(*devices, state, io);
        app::BringUpOutcome outcome = bringUp.OpenChannels();
        // ASSERT_* cannot stand in a function that returns a value, hence EXPECT_EQ and the return
        // by hand, which keeps StartI2c from running without its channels.
        EXPECT_EQ(outcome.result, app::BringUpResult::Ok) << outcome.fatalMessage;
        if (outcome.result != app::BringUpResult::Ok)
            return outcome;
        // The marks are set before the hook, so i2cLines() and elapsed() cover the hook and
        // StartI2c but not the opening of the channels.
        afterChannels = memo.size();
        started = clock.nowMicros();
        if (beforeI2c)
            beforeI2c();
        return bringUp.StartI2c(*master);
    }
    // The memo lines written by the I2C bring-up.
    Lines i2cLines() const { return Lines(memo.begin() + static_cast<ptrdiff_t>(afterChannels), memo.end()); }
    int64_t elapsed() { return clock.nowMicros() - started; }
    sim::ChannelA& channelA() { return library->board().bridge(0).channelA(); }

    VirtualClock clock;
    ScopedClock scoped{clock};
    std::unique_ptr<sim::SimLibrary> library;
    std::unique_ptr<hw::BridgeDevices> devices;
    std::unique_ptr<hw::I2cMaster> master;
    receiver::ReceiverState state;
    app::StartupIo io;
    Lines memo, messages;
    size_t afterChannels = 0;
    int64_t started = 0;
};

const std::string ruleX(70, 'x');
// 20 spaces, 18 characters of text and 32 spaces make 70, the width of the rules.
const std::string heading = std::string(20, ' ') + "I2C initialisation" + std::string(32, ' ');
const std::string ruleDash(70, '-');

TEST(BringUpI2c, DefaultBoardStartsTheMasterAndFindsAPro2)
{
    StartUp s(sim::defaultScenario());
    const app::BringUpOutcome outcome = s.run();
    ASSERT_EQ(outcome.result, app::BringUpResult::Ok);

    const Lines expected = {ruleX, heading, ruleDash, "I2C controler INIT success", "OK MPSSE is empty",
                            "Init MPSSE I2C done!", ruleX, "                     RendaxPro2 detected", ruleX};
    EXPECT_EQ(s.i2cLines(), expected);
    // The third and fourth flags are Pro and Pro2: a Pro2 board has both set.
    EXPECT_EQ(s.state.BoardEdition.load(), (receiver::Edition{false, false, true, true, false, false, false}));
    EXPECT_EQ(s.master->engine.I2cClockDivisor, 149);
    // This agrees with the divisor: the MPSSE clock is 60 MHz / (2 * (149 + 1)) = 200,000 Hz.
    EXPECT_EQ(s.channelA().engineSettings().clockHz, 200'000u);
    EXPECT_GE(s.elapsed(), 200'000 + 30'000);
    EXPECT_TRUE(s.messages.empty());
}

TEST(BringUpI2c, EngineThatNeverAnswersIsAFatalStopAfterTwoTries)
{
    sim::Scenario scenario = sim::defaultScenario();
    scenario.bridges[0].engineSilent = true;
    StartUp s(scenario);
    const app::BringUpOutcome outcome = s.run();

    EXPECT_EQ(outcome.result, app::BringUpResult::FatalStop);
    EXPECT_EQ(outcome.fatalMessage, "I2C controler INIT FAILED");
    // The heading is written before the engine has answered; failed tries add no line to the memo.
    EXPECT_EQ(s.i2cLines(), (Lines{ruleX, heading, ruleDash}));
    // Two waits of 200 ms and two bounded synchronisation tests.
    EXPECT_GE(s.elapsed(), 400'000);
    // The upper bound shows that waiting for a silent engine ends: it leaves two timeouts for each
    // of the two tests.
    EXPECT_LT(s.elapsed(), 400'000 + 4 * hw::MpsseEngine::SyncTimeoutMicros);
}

// The silence of 350 ms is longer than one try's wait of 200 ms and shorter than the two waits
// together, 400 ms, so the second try meets an engine that answers.
TEST(BringUpI2c, SecondTrySucceeds)
{
    StartUp s(sim::defaultScenario());
    // The engine wakes up after the first try has given up.
    s.channelA().setEngineSilentUntil(s.clock.nowMicros() + 350'000);
    const app::BringUpOutcome outcome = s.run();

    ASSERT_EQ(outcome.result, app::BringUpResult::Ok);
    const Lines lines = s.i2cLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "I2C controler INIT success"), 1);
    EXPECT_GE(s.elapsed(), 400'000);
    EXPECT_TRUE(s.state.BoardEdition.Pro2);
}

TEST(BringUpI2c, BytesLeftInTheEngineAreReportedAndStartUpGoesOn)
{
    sim::Scenario scenario = sim::defaultScenario();
    scenario.bridges[0].unknownCommands = {0x8A, 0x97, 0x8D}; // an engine of an older chip
    // 1 ms per USB transfer (a full-speed frame): the echoes are out by the time the queue is checked.
    scenario.bridges[0].usbRoundTripMicros = 1000;
    StartUp s(scenario);
    ASSERT_EQ(s.run().result, app::BringUpResult::Ok);
    const Lines lines = s.i2cLines();
    // The lines are read by index below, so too short a list has to end the test here. Indexes 0
    // to 2 are the heading with its rules.
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(lines[3], "I2C controler INIT success");
    // Stands where the default board has "OK MPSSE is empty"; the leftover bytes are reported and
    // the set-up still goes on to its last line.
    EXPECT_EQ(lines[4], "ERROR _ MPSSE should be empty");
    EXPECT_EQ(lines[5], "Init MPSSE I2C done!");
}

TEST(BringUpI2c, EchoesOfRefusedSetUpCommandsDoNotVoidTheEditionRead)
{
    // An engine of an older chip answers 8A, 97 and 8D as invalid commands, whenever its echoes come.
    for (const int64_t roundTrip : {0, 125, 1000}) {
        // The transfer time shifts when the echoes arrive relative to the queue check, so the
        // edition must come out right for each value; every turn builds a new board.
        SCOPED_TRACE(roundTrip);
        sim::Scenario scenario = sim::defaultScenario();
        scenario.bridges[0].unknownCommands = {0x8A, 0x97, 0x8D};
        scenario.bridges[0].usbRoundTripMicros = roundTrip;
        StartUp s(scenario);
        ASSERT_EQ(s.run().result, app::BringUpResult::Ok);
        EXPECT_TRUE(s.state.BoardEdition.Pro2) << "the edition read got the echoes instead of its answer";
        const Lines lines = s.i2cLines();
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[lines.size() - 2], "                     RendaxPro2 detected");
    }
}

TEST(BringUpI2c, AnEditionThatCannotBeReadIsSaid)
{
    StartUp s(sim::defaultScenario());
    // The board goes away after the engine's set-up, before the edition is read.
    const app::BringUpOutcome outcome =
        s.run([&] { s.channelA().unplugAt(s.clock.nowMicros() + 210'000); });
    ASSERT_EQ(outcome.result, app::BringUpResult::Ok);
    const Lines lines = s.i2cLines();
    ASSERT_GE(lines.size(), 4u);
    // The success line proves that the 210 ms, counted from the start of the I2C bring-up, ran out
    // after the engine had answered and not before.
    EXPECT_EQ(lines[3], "I2C controler INIT success");
    EXPECT_EQ(lines[lines.size() - 3], "Board edition unknown: the high GPIO byte could not be read");
    EXPECT_EQ(lines[lines.size() - 2], "                     Rendax basic detected");
    // A failed read leaves all flags clear, which is the same value a basic board has; only the
    // memo line above tells the two apart.
    EXPECT_EQ(s.state.BoardEdition.load(), receiver::Edition{});
}

TEST(BringUpI2c, PlusBoardReadsOnlyTheHighByte)
{
    // Built by hand, since the edition depends on the description too: a "Rendax A" entry with bit
    // 2 set and bit 3 clear decodes as Plus and Plain.
    sim::Scenario scenario;
    scenario.devices.push_back({"Rendax A", "RX0001A", 0, 'A'});
    scenario.devices.push_back({"Rendax B", "RX0001B", 0, 'B'});
    scenario.bridges.push_back({});
    scenario.bridges[0].gpioHighInputs = 0x04; // bit 2 set, bit 3 clear
    StartUp s(scenario);
    ASSERT_EQ(s.run().result, app::BringUpResult::Ok);

    const Lines lines = s.i2cLines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "                        Rendax+ detected");
    EXPECT_EQ(s.state.BoardEdition.load(), (receiver::Edition{true, true, false, false, false, false, false}));
    const auto trace = s.channelA().trace();
    EXPECT_EQ(std::count(trace.begin(), trace.end(), 0x81), 0); // the low byte was not read
    // Last the high byte's read, its answer asked for at once behind an end mark (an invalid command).
    EXPECT_EQ(std::vector<uint8_t>(trace.end() - 3, trace.end()), (std::vector<uint8_t>{0x83, 0xAA, 0x87}));
}

// An empty `low` is a low byte that was not read: either not needed, or needed but not to be had,
// which needsLow tells apart. Flags left out of `edition` are false.
struct EditionCase {
    uint8_t high;
    std::optional<uint8_t> low;
    const char* description;
    bool needsLow;
    receiver::Edition edition; // Plus, Plain, Pro, Pro2, Pikdax, Express, V1
    const char* line;
};

class EditionDecoding : public ::testing::TestWithParam<EditionCase> {};

TEST_P(EditionDecoding, FlagsAndLine)
{
    const EditionCase& c = GetParam();
    EXPECT_EQ(app::EditionNeedsLowGpio(c.high, c.description), c.needsLow);
    // The decoding gets `low` as it stands, also when it is needed and absent: the edition is then
    // Pro, not Pro2.
    const receiver::Edition e = app::DecodeBoardEdition(c.high, c.low, c.description);
    EXPECT_EQ(e, c.edition);
    EXPECT_EQ(app::EditionMemoLine(e), c.line);
}

const char* const pro2Line = "                     RendaxPro2 detected";
const char* const proLine = "                     RendaxPro detected";
const char* const plusLine = "                        Rendax+ detected";
const char* const plainLine = "                        Rendax detected";
const char* const basicLine = "                     Rendax basic detected";

// In these rows bit 2 of the high byte comes first: when set, the low byte is not needed, and bit
// 3 clear gives the Plus line (0x04). With bit 2 clear a "Rendax_Pro_TS2" name needs the low byte,
// where bit 7 clear means Pro2 (0x7F) and set means Pro (0x80); other names end as basic. "USB <->
// NIM tuner" does not get the Plain flag, so 0x04 gives Plus alone and 0x0C, which is Plain for
// "Rendax A", gives basic.
INSTANTIATE_TEST_SUITE_P(
    Table, EditionDecoding,
    ::testing::Values(
        EditionCase{0x04, std::nullopt, "Rendax A", false, {true, true}, plusLine},
        EditionCase{0x0C, std::nullopt, "Rendax A", false, {false, true}, plainLine},
        EditionCase{0x04, std::nullopt, "Rendax_Pro_TS2 A", false, {true, true}, plusLine},
        EditionCase{0x04, std::nullopt, "USB <-> NIM tuner A", false, {true, false}, plusLine},
        EditionCase{0x0C, std::nullopt, "USB <-> NIM tuner A", false, {}, basicLine},
        EditionCase{0xFF, std::nullopt, "Rendax-Express A", false, {false, true}, plainLine},
        EditionCase{0x00, uint8_t{0x00}, "Rendax_Pro_TS2 A", true, {false, false, true, true}, pro2Line},
        EditionCase{0x08, uint8_t{0x7F}, "Rendax_Pro_TS2 B", true, {false, false, true, true}, pro2Line},
        EditionCase{0x00, uint8_t{0x80}, "Rendax_Pro_TS2 A", true, {false, false, true, false}, proLine},
        EditionCase{0x00, std::nullopt, "Rendax_Pro_TS2 A", true, {false, false, true, false}, proLine},
        EditionCase{0x00, std::nullopt, "USB <-> NIM tuner A", false, {}, basicLine},
        EditionCase{0x00, std::nullopt, "Rendax A", false, {}, basicLine}));

} // namespace
} // namespace ondrel::testing
