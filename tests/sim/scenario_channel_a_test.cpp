// The channel-A keys of a scenario file.
#include "scenario_file.h"
#include "sim/scenario.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace ondrel::testing {
namespace {

TEST(SimScenarioChannelA, KeysAreRead)
{
    ScenarioFile f("[bridge0]\n"
                   "gpio_low_inputs = 0x48\n"
                   "gpio_high_inputs = 0x0A\n"
                   "usb_round_trip_us = 125\n"
                   "engine_silent = 1\n"
                   "unknown_commands = 8A 97 8D\n"
                   "stale_answers = FA AA\n"
                   "stale_answers_at_us = 300\n"
                   "nack_address = 0xD1\n"
                   "nack_after = 2\n"
                   "nack_times = 3\n");
    sim::Scenario s;
    std::string error;
    ASSERT_TRUE(sim::loadScenario(f.path.string(), s, error)) << error;
    ASSERT_EQ(s.bridges.size(), 1u);
    const sim::BridgeSetup& b = s.bridges[0];
    EXPECT_EQ(b.gpioLowInputs, 0x48);
    EXPECT_EQ(b.gpioHighInputs, 0x0A);
    EXPECT_EQ(b.usbRoundTripMicros, 125);
    EXPECT_TRUE(b.engineSilent);
    EXPECT_EQ(b.unknownCommands, (std::vector<uint8_t>{0x8A, 0x97, 0x8D}));
    EXPECT_EQ(b.staleAnswers, (std::vector<uint8_t>{0xFA, 0xAA}));
    EXPECT_EQ(b.staleAnswersAtMicros, 300);
    ASSERT_EQ(b.nackFaults.size(), 1u);
    EXPECT_EQ(b.nackFaults[0].address, 0xD0); // the write address
    EXPECT_EQ(b.nackFaults[0].after, 2);
    EXPECT_EQ(b.nackFaults[0].times, 3);
}

TEST(SimScenarioChannelA, BadValuesAreRefusedWithTheirKey)
{
    ExpectRefusedWithTheirKey({"gpio_low_inputs = 0x100", "unknown_commands = 8", "stale_answers = zz", "engine_silent = yes"});
}

TEST(SimScenarioChannelA, DefaultBoardIsAPro2)
{
    const sim::Scenario s = sim::defaultScenario();
    ASSERT_EQ(s.bridges.size(), 1u);
    EXPECT_EQ(s.bridges[0].gpioHighInputs & 0x04, 0);
    EXPECT_EQ(s.bridges[0].gpioLowInputs & 0x80, 0);
    EXPECT_EQ(s.devices[0].description.rfind("Rendax_Pro", 0), 0u);
}

} // namespace
} // namespace ondrel::testing
