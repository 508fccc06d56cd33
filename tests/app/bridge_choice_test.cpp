/*
 * Checks which of the listed USB devices start-up opens as channel A and as channel B, on a
 * simulated driver library in virtual time. Each test fills a sim::Scenario and hands it to
 * bringUp, which builds library, devices and BridgeBringUp anew, calls OpenChannels once and
 * returns a BringUpRun. The expectations read only that copy, and runs share nothing but constant
 * device entries, so their order does not matter.
 */
#include "app/bridge_bring_up.h"

#include "hardware/clock.h"
#include "sim/sim_library.h"
#include "support/sim_devices.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

using namespace ondrel;
using ondrel::testing::Channel;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;

namespace {

sim::DeviceEntry unrelated(const std::string& description, const std::string& serial)
{
    return Channel(description, serial, -1, 'A');
}

// Holds copies, since the clock, library and devices of a run are gone when bringUp returns. An
// empty opened description means that the channel was not opened.
struct BringUpRun {
    app::BringUpOutcome outcome;
    std::vector<std::string> memo, messages;
    receiver::ReceiverState state;
    bool openA = false, openB = false;
    uint32_t handleA = 0, handleB = 0;
    std::string openedDescriptionA, openedDescriptionB;
};

BringUpRun bringUp(sim::Scenario scenario)
{
    VirtualClock clock;
    ScopedClock installed(clock);
    // Makes the bridge list long enough for the highest index named by a device. Indexes 0, 0, 1,
    // 1 grow an empty list to 1 and then 2 bridges; an unrelated device has -1, and -1 + 1 = 0
    // asks for none.
    for (size_t i = 0; i < scenario.devices.size(); ++i)
        scenario.bridges.resize(std::max<size_t>(scenario.bridges.size(), scenario.devices[i].bridge + 1));
    std::string error;
    auto library = sim::SimLibrary::create(scenario, error);
    EXPECT_TRUE(library) << error;
    BringUpRun run;
    // The prefixes tell the two callbacks of BridgeDevices apart in one list; what comes through
    // StartupIo's message carries none.
    hw::BridgeDevices devices(*library, [&](const std::string& t) { run.messages.push_back("box: " + t); },
                              [&](const std::string& t) { run.messages.push_back("log: " + t); });
    app::StartupIo io{[&](const std::string& l) { run.memo.push_back(l); },
                      [&](const std::string& m) { run.messages.push_back(m); }, [] {}};
    app::BridgeBringUp bringUp(devices, run.state, io);
    run.outcome = bringUp.OpenChannels();
    run.openA = devices.DeviceOpenA;
    run.openB = devices.DeviceOpenB;
    // The index is looked up only for an open channel. It counts in the order of the scenario's
    // list, and at() throws on one beyond its end.
    auto describe = [&](bool open, uint32_t index) {
        return open ? scenario.devices.at(index).description : std::string();
    };
    run.openedDescriptionA = describe(run.openA, run.state.DeviceIndexA);
    run.openedDescriptionB = describe(run.openB, run.state.DeviceIndexB);
    return run;
}

// The memo lines after the heading, up to the driver version.
std::vector<std::string> choiceLines(const BringUpRun& run)
{
    auto from = std::find_if(run.memo.begin(), run.memo.end(),
                             [](const std::string& l) { return l.rfind("we have found", 0) == 0; });
    auto to = std::find_if(from, run.memo.end(), [](const std::string& l) { return l.rfind("USB driver", 0) == 0; });
    std::vector<std::string> lines;
    // A line is kept only if it holds something other than a dot: a row of dots and an empty line
    // both give npos and are left out.
    for (auto it = from; it != to; ++it)
        if (it->find_first_not_of('.') != std::string::npos)
            lines.push_back(*it);
    if (to != run.memo.end() && !lines.empty() && lines.back().empty())
        lines.pop_back();
    return lines;
}

// The channels of a board share the bridge index and the serial up to its last letter, which is
// the channel's: RP2X0001A pairs with RP2X0001B but not with RX0002B.
const auto A1 = Channel("Rendax_Pro_TS2 A", "RP2X0001A", 0, 'A');
const auto B1 = Channel("Rendax_Pro_TS2 B", "RP2X0001B", 0, 'B');
const auto A2 = Channel("Rendax A", "RX0002A", 1, 'A');
const auto B2 = Channel("Rendax B", "RX0002B", 1, 'B');

} // namespace

TEST(BridgeChoice, OneBoardListedAThenB)
{
    sim::Scenario s;
    s.devices = {A1, B1};
    const BringUpRun run = bringUp(s);
    EXPECT_EQ(run.outcome.result, app::BringUpResult::Ok);
    // ElementsAre wants these lines and no others, in this order. Device 1 is first turned down
    // for I2C and then taken for the transport stream, so both lines appear under it.
    EXPECT_THAT(choiceLines(run),
                ElementsAre("we have found 2 device(s)", "device 0:", "device named: Rendax_Pro_TS2 A",
                            "For I2C, we can use this device", "OK, we will use it with Handle: 8000",
                            "Serial number for A: RP2X0001A", "device 1:", "device named: Rendax_Pro_TS2 B",
                            "we will not use it", "For TS, we can use this device",
                            "OK, we will use it with Handle: 8001", "Serial number for  B: RP2X0001B"));
    EXPECT_EQ(run.openedDescriptionA, "Rendax_Pro_TS2 A");
    EXPECT_EQ(run.openedDescriptionB, "Rendax_Pro_TS2 B");
    EXPECT_EQ(run.state.FirstChannelDescription, "Rendax_Pro_TS2 A");
    EXPECT_TRUE(run.state.I2cChannelFound);
    EXPECT_FALSE(run.state.ChannelsClosed);
    EXPECT_THAT(run.memo, Contains("DLL version: 1.5.0"));
    EXPECT_THAT(run.memo, Contains("USB driver version: 6.1.0"));
    EXPECT_TRUE(run.messages.empty());
}

TEST(BridgeChoice, ChoiceTable)
{
    // An empty openA or openB stands for a channel that must stay closed. The memo entries must
    // equal a whole line; a part of one does not match.
    struct Case {
        const char* name;
        std::vector<sim::DeviceEntry> devices;
        app::BringUpResult result;
        std::string openA, openB, first; // descriptions of what was opened
        std::vector<std::string> memoHas, memoLacks;
    };
    // The entry comes in by value, so the flag is set on a copy and A1 and B1 stay as they are for
    // the other rows.
    auto held = [](sim::DeviceEntry d) { return d.heldElsewhere = true, d; };
    auto noSerial = [](sim::DeviceEntry d) { return d.failSerial = true, d; };
    auto noDescription = [](sim::DeviceEntry d) { return d.failDescription = true, d; };
    const auto express = Channel("Rendax-Express A", "EX0003A", 0, 'A');
    const auto rendaxA1 = Channel("Rendax A", "RP2X0001A", 0, 'A');

    // In these rows start-up stops exactly when channel A stays closed; a missing channel B alone
    // is Ok. The channel opened first decides its partner: after B2 (RX0002B) the entry A1
    // (RP2X0001A) is passed over and A2 (RX0002A) is taken. `first` is the first device opened,
    // not the first listed, so a held A1 before B1 gives B1's description. "Device N°" counts from
    // 1 but "device 0:" from 0: an unreadable second entry is N° 2.
    const std::vector<Case> cases = {
        {"B listed first", {B1, A1}, app::BringUpResult::Ok, "Rendax_Pro_TS2 A", "Rendax_Pro_TS2 B",
         "Rendax_Pro_TS2 B", {"Serial number for  B: RP2X0001B", "Serial number for A: RP2X0001A"}, {}},
        {"two boards: the first board's channels", {A1, B1, A2, B2}, app::BringUpResult::Ok, "Rendax_Pro_TS2 A",
         "Rendax_Pro_TS2 B", "Rendax_Pro_TS2 A", {}, {"Serial number for A: RX0002A", "Serial number for  B: RX0002B"}},
        {"two boards, B of the second first: its A pairs", {B2, A1, B1, A2}, app::BringUpResult::Ok, "Rendax A",
         "Rendax B", "Rendax B", {"Serial number for A: RX0002A"}, {"Serial number for A: RP2X0001A"}},
        {"an unrelated device between the channels", {A1, unrelated("FT232R USB UART", "A9XYZ"), B1},
         app::BringUpResult::Ok, "Rendax_Pro_TS2 A", "Rendax_Pro_TS2 B", "Rendax_Pro_TS2 A",
         {"device named: FT232R USB UART"}, {}},
        {"unreadable description is skipped", {noDescription(unrelated("FT232R USB UART", "A9XYZ")), A1, B1},
         app::BringUpResult::Ok, "Rendax_Pro_TS2 A", "Rendax_Pro_TS2 B", "Rendax_Pro_TS2 A",
         {"Device N° 1 is not available"}, {"device named: FT232R USB UART"}},
        {"unreadable description of the only channel A", {B1, noDescription(A1)}, app::BringUpResult::FatalStop, "",
         "Rendax_Pro_TS2 B", "Rendax_Pro_TS2 B", {"Device N° 2 is not available"}, {}},
        {"unreadable serial never pairs on the previous serial", {A1, noSerial(B1)}, app::BringUpResult::Ok,
         "Rendax_Pro_TS2 A", "", "Rendax_Pro_TS2 A", {}, {"For TS, we can use this device"}},
        {"held channel A: the program stops", {held(A1), B1}, app::BringUpResult::FatalStop, "",
         "Rendax_Pro_TS2 B", "Rendax_Pro_TS2 B", {"For I2C, we can use this device"},
         {"Serial number for A: RP2X0001A"}},
        {"held first A, a second board's A is taken", {held(A1), A2, B2}, app::BringUpResult::Ok, "Rendax A",
         "Rendax B", "Rendax A", {}, {}},
        {"Express A after A is open is not a channel A", {rendaxA1, express}, app::BringUpResult::Ok, "Rendax A", "",
         "Rendax A", {}, {}},
        {"no device", {}, app::BringUpResult::FatalStop, "", "", "", {"No USB device"}, {"we have found 0 device(s)"}},
        {"only channel B", {B1}, app::BringUpResult::FatalStop, "", "Rendax_Pro_TS2 B", "Rendax_Pro_TS2 B", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::Scenario s;
        s.devices = c.devices;
        const BringUpRun run = bringUp(s);
        EXPECT_EQ(run.outcome.result, c.result);
        EXPECT_EQ(run.openedDescriptionA, c.openA);
        EXPECT_EQ(run.openedDescriptionB, c.openB);
        EXPECT_EQ(run.state.FirstChannelDescription, c.first);
        for (const auto& line : c.memoHas)
            EXPECT_THAT(run.memo, Contains(line));
        for (const auto& line : c.memoLacks)
            EXPECT_THAT(run.memo, Not(Contains(line)));
        if (c.result == app::BringUpResult::FatalStop && !c.devices.empty()) {
            EXPECT_EQ(run.outcome.fatalMessage, "Device already used, No Handle for the device, we quit");
        }
    }
}

TEST(BridgeChoice, IndexOfChannelANamesOnlyTheOpenedDevice)
{
    // A second "Rendax A" of the same chip after A is open logs that it could serve but is not taken.
    sim::Scenario s;
    s.devices = {Channel("Rendax A", "RP2X0001A", 0, 'A'), Channel("Rendax A", "RP2X0001C", 0, 'A'), B1};
    const BringUpRun run = bringUp(s);
    // Both A entries log the I2C line, yet the index must stay that of the one opened, 0; an index
    // written along with each such line would end as 1.
    EXPECT_EQ(run.state.DeviceIndexA, 0u);
    EXPECT_EQ(std::count(run.memo.begin(), run.memo.end(), "For I2C, we can use this device"), 2);
}

TEST(BridgeChoice, LibraryAndDriverChecks)
{
    sim::Scenario missing;
    missing.libraryPresent = false;
    const BringUpRun noLibrary = bringUp(missing);
    // The scenario lists no devices either, which alone would give FatalStop: the missing library
    // is reported ahead of that.
    EXPECT_EQ(noLibrary.outcome.result, app::BringUpResult::LibraryMissing);
    EXPECT_EQ(noLibrary.outcome.fatalMessage, "Driver FTDI or DLL not found");
    EXPECT_THAT(noLibrary.messages, ElementsAre("box: FT_GetLibraryVersion - Other error ..."));

    struct Version {
        uint32_t version;
        bool fails;
        std::string line;
        bool warns;
    };
    // The version is printed byte by byte in hexadecimal: 0x00021218 gives 2.12.18 and 0x00010B00
    // gives 1.b.0. The limit for the warning lies above 1.b.0 and not above 1.c.0. When the query
    // fails, the number set in the scenario is not used: the line says 0.0.0, which counts as too
    // old.
    const std::vector<Version> versions = {
        {0x00020000, false, "USB driver version: 2.0.0", false},
        {0x00010B00, false, "USB driver version: 1.b.0", true},
        {0x00010C00, false, "USB driver version: 1.c.0", false},
        {0x00021218, false, "USB driver version: 2.12.18", false},
        {0x00021218, true, "USB driver version: 0.0.0", true},
    };
    for (const Version& v : versions) {
        sim::Scenario s;
        s.devices = {A1, B1};
        s.driverVersion = v.version;
        s.driverVersionFails = v.fails;
        const BringUpRun run = bringUp(s);
        EXPECT_THAT(run.memo, Contains(v.line));
        if (v.warns)
            EXPECT_THAT(run.messages, ElementsAre("FTDI USB driver too old!")) << v.line;
        else
            EXPECT_TRUE(run.messages.empty()) << v.line;
    }
}
