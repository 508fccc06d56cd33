// The channel-A keys of a scenario file.
#include "scenario_file.h"
#include "sim/board.h"
#include "sim/scenario.h"

#include "sim/sim_test_time.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace ondrel::testing {
namespace {

// Loads one [bridge0] section from a temporary file and checks that each key lands in its own
// field of the first bridge.
TEST(SimScenarioChannelA, KeysAreRead)
{
    ScenarioFile f("[bridge0]\n"
                   "gpio_low_inputs = 0x48\n"
                   "gpio_high_inputs = 0x0A\n"
                   "usb_round_trip_us = 125\n"
                   "bus_time = 0\n"
                   "engine_silent = 1\n"
                   "unknown_commands = 8A 97 8D\n"
                   "stale_answers = FA AA\n"
                   "stale_answers_at_us = 300\n"
                   "nack_address = 0xD1\n"
                   "nack_after = 2\n"
                   "nack_times = 3\n"
                   "nack_from = 4\n");
    sim::Scenario s;
    std::string error;
    ASSERT_TRUE(sim::loadScenario(f.path.string(), s, error)) << error;
    // An ASSERT, because the next line takes a reference to element 0.
    ASSERT_EQ(s.bridges.size(), 1u);
    const sim::BridgeSetup& b = s.bridges[0];
    EXPECT_EQ(b.gpioLowInputs, 0x48);
    EXPECT_EQ(b.gpioHighInputs, 0x0A);
    EXPECT_EQ(b.usbRoundTripMicros, 125);
    EXPECT_FALSE(b.busTime);
    EXPECT_TRUE(b.engineSilent);
    EXPECT_EQ(b.unknownCommands, (std::vector<uint8_t>{0x8A, 0x97, 0x8D}));
    EXPECT_EQ(b.staleAnswers, (std::vector<uint8_t>{0xFA, 0xAA}));
    EXPECT_EQ(b.staleAnswersAtMicros, 300);
    ASSERT_EQ(b.nackFaults.size(), 1u);
    // The file gives 0xD1, an address byte with the read bit set; loading clears bit 0, so the
    // fault is kept under 0xD0.
    EXPECT_EQ(b.nackFaults[0].address, 0xD0); // the write address
    EXPECT_EQ(b.nackFaults[0].after, 2);
    EXPECT_EQ(b.nackFaults[0].times, 3);
    EXPECT_EQ(b.nackFaults[0].from, 4);
}

TEST(SimScenarioChannelA, BadValuesAreRefusedWithTheirKey)
{
    // The values are one above a byte (0x100), a lone hex digit, letters that are not hex, two
    // values that are neither 0 nor 1, and an unknown wiring name.
    ExpectRefusedWithTheirKey({"gpio_low_inputs = 0x100", "unknown_commands = 8", "stale_answers = zz", "engine_silent = yes", "bus_time = 2",
                               "gpio_wiring = second"});
}

TEST(SimScenarioChannelA, TheTwoChipBoardHasAnAuxChannelWithLeds)
{
    sim::Scenario s;
    std::string error;
    ASSERT_TRUE(sim::loadScenario(ONDREL_SCENARIO_DIR "/rendax_pro2_two_chips.ini", s, error)) << error;
    ASSERT_EQ(s.devices.size(), 4u);
    ASSERT_EQ(s.bridges.size(), 2u);
    EXPECT_EQ(s.devices[2].description, "Rendax_Pro_TS1 A");
    EXPECT_EQ(s.devices[2].bridge, 1);
    EXPECT_EQ(s.bridges[0].gpioWiring, sim::GpioWiring::Receiver);
    EXPECT_EQ(s.bridges[1].gpioWiring, sim::GpioWiring::Aux);
    EXPECT_EQ(s.bridges[1].frontEnd.nimKind, 0);

    // The aux wiring: eight LEDs on the high byte (in the history), low lines 3 to 7 read as inputs.
    TestTime time;
    // The board works on this clock by reference, so the clock is declared first and destroyed
    // last.
    auto board = sim::Board::create(time, s, error);
    ASSERT_TRUE(board) << error;
    sim::ChannelA& aux = board->bridge(1).channelA();
    ASSERT_TRUE(aux.setBitMode(0, 0x02));
    const uint8_t setHigh[] = {0x82, 0x05, 0xFF, 0x80, 0x13, 0x13};
    ASSERT_TRUE(aux.write(setHigh, sizeof setHigh));
    EXPECT_EQ(aux.outputs(), (sim::GpioOutputs{.leds = 0x05}));
    ASSERT_FALSE(aux.gpioHistory().empty());
    EXPECT_EQ(aux.gpioHistory().back().outputs.leds, 0x05);
    EXPECT_EQ(aux.lowPins() & 0xF8, 0xB8) << "line 4 driven high, the other inputs as given";
    const uint8_t release[] = {0x80, 0x13, 0x03};
    ASSERT_TRUE(aux.write(release, sizeof release));
    EXPECT_EQ(aux.lowPins() & 0xF8, 0xA8);
}

TEST(SimScenarioChannelA, DefaultBoardIsAPro2)
{
    const sim::Scenario s = sim::defaultScenario();
    ASSERT_EQ(s.bridges.size(), 1u);
    EXPECT_EQ(s.bridges[0].gpioHighInputs & 0x04, 0);
    EXPECT_EQ(s.bridges[0].gpioLowInputs & 0x80, 0);
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(s.devices[0].description.rfind("Rendax_Pro", 0), 0u);
}

} // namespace
} // namespace ondrel::testing
