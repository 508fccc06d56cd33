// The receiver program on the simulated board, as a user starts it.
#include "support/child_process.h"
#include "support/loopback_http_server.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using ondrel::testing::ChildProcess;
using ::testing::Contains;
using ::testing::HasSubstr;

namespace {
// A file of the test beside the program, removed when the test ends.
struct RemovedAtEnd {
    std::filesystem::path path;
    ~RemovedAtEnd() { std::filesystem::remove(path); }
};
} // namespace

TEST(ReceiverStartUp, OpensBothChannelsOnTheDefaultSimulatedBoard)
{
    ChildProcess ondrel(ONDREL_EXECUTABLE, {}, {"ONDREL_BRIDGE=sim", "ONDREL_AUDIO=none"});
    ASSERT_TRUE(ondrel.started());
    ASSERT_TRUE(ondrel.waitForLine("USB driver version:"));
    EXPECT_EQ(ondrel.stop(SIGTERM), 0); // a terminate signal closes the window through its clean-up
    const auto& log = ondrel.lines();
    EXPECT_THAT(log, Contains("Serial number for A: RP2X0001A"));
    EXPECT_THAT(log, Contains("Serial number for  B: RP2X0001B"));
    EXPECT_THAT(log, Contains(HasSubstr("OK, we will use it with Handle:")));
}

TEST(ReceiverStartUp, EndsWithAMessageWhenNoDeviceIsListed)
{
    const auto scenario = std::filesystem::temp_directory_path() / "ondrel_e2e_no_device.ini";
    std::ofstream(scenario) << "[library]\npresent = 1\n";
    ChildProcess ondrel(ONDREL_EXECUTABLE, {}, {"ONDREL_BRIDGE=sim", "ONDREL_SIM=" + scenario.string(),
                                                 "ONDREL_MESSAGES=stderr"});
    ASSERT_TRUE(ondrel.started());
    EXPECT_EQ(ondrel.wait(), 1);
    EXPECT_THAT(ondrel.lines(), Contains("No USB device"));
}

TEST(ReceiverStartUp, EndsWithTheReasonWhenTheScenarioFileIsRefused)
{
    const auto scenario = std::filesystem::temp_directory_path() / "ondrel_e2e_bad_scenario.ini";
    std::ofstream(scenario) << "[device0]\nbridge = 2147483647\n";
    ChildProcess ondrel(ONDREL_EXECUTABLE, {}, {"ONDREL_BRIDGE=sim", "ONDREL_SIM=" + scenario.string(),
                                                 "ONDREL_MESSAGES=stderr"});
    ASSERT_TRUE(ondrel.started());
    EXPECT_EQ(ondrel.wait(), 1);
    EXPECT_THAT(ondrel.lines(), Contains(HasSubstr("ondrel: scenario file: ")));
    EXPECT_THAT(ondrel.lines(), Contains(HasSubstr("bridge: must be a whole number from -1 to 63")));
    EXPECT_THAT(ondrel.lines(), ::testing::Not(Contains(HasSubstr("Driver FTDI or DLL not found"))));
}

// A parameter that is no configuration name shows its message in a box; a signal sent while the box waits
// closes it and ends the program with status 0, start-up going no further (a program held by the box would
// be killed after the stop's limit and give -1).
TEST(ReceiverStartUp, ASignalEndsTheProgramWhileAMessageBoxIsOpen)
{
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        ChildProcess ondrel(ONDREL_EXECUTABLE, {"notAConfig"}, {"ONDREL_BRIDGE=sim", "ONDREL_AUDIO=none"},
                            {false, {}, {"ONDREL_MESSAGES"}});
        ASSERT_TRUE(ondrel.started());
        ASSERT_TRUE(ondrel.waitForLine("[message] parameter no conform: (notAConfig)"));
        EXPECT_EQ(ondrel.stop(signal), 0);
        EXPECT_THAT(ondrel.lines(), ::testing::Not(Contains(HasSubstr("we have found")))) << "start-up went on";
    }
}

// A configuration path that is a named pipe: the read refuses it at once and start-up goes on; a terminate
// signal sent while start-up runs, before the event loop, ends the program through its clean-up.
TEST(ReceiverStartUp, ANamedPipeAsConfigurationNeitherHoldsStartUpNorATerminateSignal)
{
    const std::string name = "ondrelConfig_fifo_" + std::to_string(::getpid()) + ".ini";
    const auto fifo = std::filesystem::path(ONDREL_EXECUTABLE).parent_path() / name;
    std::filesystem::remove(fifo);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const RemovedAtEnd remove{fifo};

    ChildProcess ondrel(ONDREL_EXECUTABLE, {name}, {"ONDREL_BRIDGE=sim", "ONDREL_AUDIO=none", "ONDREL_MESSAGES=stderr"});
    ASSERT_TRUE(ondrel.started());
    // The read refuses the pipe and start-up goes on; a program held by the pipe would never say so, and one
    // held at the signal would be killed after the wait's limit and give -1. (A signal ends start-up at its
    // next step: sent earlier, it would end start-up before the read.)
    ASSERT_TRUE(ondrel.waitForLine(name + ": not a regular file"));
    EXPECT_EQ(ondrel.stop(SIGTERM), 0);
}

// Reports go to a server on 127.0.0.1 that takes the connection and never answers, with client time-outs
// longer than the test: a terminate signal, which closes the window as "Quit" does, ends the program without
// waiting for the server (a program that waited would be killed after the stop's 30 s and give -1).
TEST(ReceiverStartUp, ASilentReportServerDoesNotHoldTheEnd)
{
    ondrel::testing::LoopbackHttpServer server(200, ondrel::testing::LoopbackHttpServer::Answer::Never);
    ASSERT_TRUE(server.listening());
    const std::string name = "ondrelConfig_silent_" + std::to_string(::getpid()) + ".ini";
    const auto file = std::filesystem::path(ONDREL_EXECUTABLE).parent_path() / name;
    std::ofstream(file) << "[WebMonitoring]\nReportServer=" << server.hostAndPort() << "\n[buttons]\nweb_switch=1\n";
    const RemovedAtEnd remove{file};

    ChildProcess ondrel(ONDREL_EXECUTABLE, {name},
                        {"ONDREL_BRIDGE=sim", "ONDREL_AUDIO=none", "ONDREL_MESSAGES=stderr", "ONDREL_HTTP_TIMEOUT_MS=600000"});
    ASSERT_TRUE(ondrel.started());
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (server.requests().empty() && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Reception and picture reports go to the same server: when the test looks, one or both are on their way.
    ASSERT_GE(server.requests().size(), 1u) << "a report is being posted";
    EXPECT_EQ(ondrel.stop(SIGTERM), 0);
}

// A terminate signal during start-up, at 1 ms and at 20 ms a USB round trip (where start-up lasts a minute):
// start-up ends at its next transfer or wait, its clean-up runs and the program ends with status 0, with no
// message of a fault. A program that held on until the end of start-up would be killed after the stop's
// limit and give -1. (The bound of a second of board time is checked in virtual time, by
// tests/app/signal_stop_test.cpp.)
TEST(ReceiverStartUp, ASignalDuringStartUpEndsItAtEitherRoundTrip)
{
    for (const int roundTrip : {1'000, 20'000}) {
        SCOPED_TRACE(roundTrip);
        const auto scenario = std::filesystem::temp_directory_path() /
                              ("ondrel_e2e_round_trip_" + std::to_string(::getpid()) + ".ini");
        // The default board's Rendax-Pro2 with its STV0910 module, each USB transfer taking the round trip.
        std::ofstream(scenario) << "[device0]\ndescription = Rendax_Pro_TS2 A\nserial = RP2X0001A\nbridge = 0\nchannel = A\n"
                                   "[device1]\ndescription = Rendax_Pro_TS2 B\nserial = RP2X0001B\nbridge = 0\nchannel = B\n"
                                   "[bridge0]\ngpio_high_inputs = 0x0A\ngpio_low_inputs = 0x48\nnim_kind = 5\n"
                                   "usb_round_trip_us = "
                                << roundTrip << "\n";
        const RemovedAtEnd remove{scenario};
        ChildProcess ondrel(ONDREL_EXECUTABLE, {}, {"ONDREL_BRIDGE=sim", "ONDREL_SIM=" + scenario.string(),
                                                     "ONDREL_AUDIO=none", "ONDREL_MESSAGES=stderr"});
        ASSERT_TRUE(ondrel.started());
        ASSERT_TRUE(ondrel.waitForLine("I2C controler INIT success")); // the module's set-up follows
        EXPECT_EQ(ondrel.stop(SIGTERM), 0);
        EXPECT_THAT(ondrel.lines(), ::testing::Not(Contains(HasSubstr("[message]"))));
    }
}
