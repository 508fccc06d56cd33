// The configuration messages' listener and station memo over real multicast on the loopback interface only
// (loopback_multicast.h). A machine whose loopback interface carries no multicast skips the tests that need
// it (and says so); the rest feed the datagram handler directly.
#include "app/messages/station_messages.h"

#include "app/loopback_multicast.h"
#include "app/recording_station.h"
#include "support/qt_environment.h"
#include "widgets/check_box.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace ondrel::testing {
namespace {

using namespace ondrel::app;

const auto* const qtEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

struct MessagesFixture : ::testing::Test {
    MessagesFixture()
    {
        setenv("ONDREL_NETWORK", "loopback", 1);
        StationMessagesView view;
        view.memo = [this](const std::string& line) { memo1.push_back(line); };
        view.selectBlindMode = [this] { ++blindModeSelections; };
        messages = std::make_unique<StationMessages>(state, &panel, station.View(), std::move(view));
        state.ConfigSettings.set("TS_LocalIP", "127.0.0.1");
        state.ConfigSettings.set("Conf_AddrUDP", TestGroup());
        state.ConfigSettings.set("Conf_Port", std::to_string(TestPort()));
    }

    // Listens on the test group; false (the test then skips) when the loopback interface has no multicast.
    bool Listen()
    {
        std::string why;
        if (!LoopbackMulticastWorks(why)) {
            std::printf("loopback multicast is not possible here (%s): the test is skipped\n", why.c_str());
            return false;
        }
        messages->SetUDPClientmulticast({"192.0.2.10"});
        return messages->IdIPMCastClient1->Running();
    }

    bool Pump(const std::function<bool()>& done) { return PumpUntil(done); }

    // Listens and receives one Global message over loopback; false when loopback multicast is not possible
    // here (the test then skips) or the message did not come.
    bool ReceiveOneGlobalMessage()
    {
        if (!Listen())
            return false;
        EXPECT_TRUE(LoopbackSender().Send("[GlobalMsg],Freq=01280000,,Offset=0\r\n"));
        return Pump([&] { return Lines().size() == 11; });
    }

    // Feeds a datagram as the listener hands it over.
    void Receive(const std::string& bytes)
    {
        messages->IdIPMCastClient1IPMCastRead(std::string_view(bytes).substr(0, MulticastListener::ReceiveBufferBytes),
                                              bytes.size());
    }

    std::vector<std::string> Lines() const { return messages->MemoStationLines(); }
    std::string Count() const { return messages->NblignesStation->text().toStdString(); }

    QWidget panel;
    receiver::ReceiverState state;
    RecordingStation station;
    std::vector<std::string> memo1;
    int blindModeSelections = 0;
    std::unique_ptr<StationMessages> messages;
};

const std::vector<std::string> GlobalLines = {"[GlobalMsg]", "Freq=01280000", "Offset=0", "", "", "", "", "", "", "", ""};
const Trace GlobalApplied = {"Tone 0", "Wide off", "LowSR off", "Doppler off", "Freq 01280000", "Offset 00000000",
                             "mskFrequencyChange", "mskSymbolRateChange"};

TEST_F(MessagesFixture, ListenerSetUpStatuses)
{
    struct Case {
        const char* name;
        std::vector<std::string> addresses;
        const char* localIp;
        const char* group;
        const char* port;
        std::vector<std::string> lines;
        bool running;
    };
    const std::string group = TestGroup(), port = std::to_string(TestPort());
    const std::vector<Case> cases = {
        {"no local address", {}, "127.0.0.1", group.c_str(), port.c_str(), {std::string(ListenerNoInterface)}, false},
        {"the first local address is 127.0.0.1", {"127.0.0.1", "192.0.2.10"}, "127.0.0.1", group.c_str(),
         port.c_str(), {std::string(ListenerNoInterface)}, false},
        {"a group that is no group cannot be joined", {"192.0.2.10"}, "127.0.0.1", "192.0.2.77", port.c_str(),
         {"Config_Messages listener: not a multicast group: 192.0.2.77", std::string(ListenerNoSocket)}, false},
        {"a name is not looked up", {"192.0.2.10"}, "127.0.0.1", "localhost", port.c_str(),
         {"Config_Messages listener: not a multicast group: localhost", std::string(ListenerNoSocket)}, false},
        {"a port that is not a number", {"192.0.2.10"}, "127.0.0.1", group.c_str(), "56x78",
         {"Config_Messages listener: Conf_Port is not a port number: 56x78", std::string(ListenerNoSocket)}, false},
        {"port 0", {"192.0.2.10"}, "127.0.0.1", group.c_str(), "0",
         {"Config_Messages listener: Conf_Port is not a port number: 0", std::string(ListenerNoSocket)}, false},
        {"listening", {"192.0.2.10"}, "127.0.0.1", group.c_str(), port.c_str(),
         {std::string(ListenerInterfaceLine) + "127.0.0.1", std::string(ListenerSetOk)}, true},
        // ONDREL_NETWORK=loopback (set here): the group is joined on 127.0.0.1 whatever TS_LocalIP says.
        {"kept on loopback", {"192.0.2.10"}, "192.0.2.10", group.c_str(), port.c_str(),
         {std::string(ListenerInterfaceLine) + "127.0.0.1", std::string(ListenerSetOk)}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages->IdIPMCastClient1->Stop();
        memo1.clear();
        state.ConfigSettings.set("TS_LocalIP", c.localIp);
        state.ConfigSettings.set("Conf_AddrUDP", c.group);
        state.ConfigSettings.set("Conf_Port", c.port);
        messages->SetUDPClientmulticast(c.addresses);
        if (c.running && !messages->IdIPMCastClient1->Running()) {
            std::string why;
            if (!LoopbackMulticastWorks(why)) {
                std::printf("loopback multicast is not possible here (%s): no listening case\n", why.c_str());
                continue;
            }
        }
        EXPECT_EQ(memo1, c.lines);
        EXPECT_EQ(messages->IdIPMCastClient1->Running(), c.running);
        if (c.running) {
            EXPECT_EQ(messages->MulticastGroupTxt->text().toStdString(), group + ":" + port);
        }
    }
}

TEST_F(MessagesFixture, AGlobalMessageOnLoopbackIsShownAndWaitsForApply)
{
    if (!ReceiveOneGlobalMessage())
        GTEST_SKIP();
    EXPECT_EQ(Lines(), GlobalLines);
    EXPECT_EQ(Count(), "11");
    EXPECT_EQ(blindModeSelections, 1);
    EXPECT_TRUE(state.ConfigMessagePending);
    EXPECT_EQ(state.ConfigMessageFields[2], "Offset=0");
    EXPECT_TRUE(messages->TimerSendMessage->isActive());
    EXPECT_EQ(messages->TimerSendMessage->interval(), 500);

    // Without "auto" the timer's ticks leave it waiting.
    messages->TimerSendMessageTimer();
    EXPECT_TRUE(station.trace.empty());
    EXPECT_TRUE(messages->TimerSendMessage->isActive());

    messages->ConfigStationBtnClick();
    EXPECT_EQ(station.trace, GlobalApplied);
    EXPECT_FALSE(state.ConfigMessagePending);
    EXPECT_FALSE(messages->TimerSendMessage->isActive());
    EXPECT_EQ(Lines().size(), 12u) << "the memo keeps its lines and adds the applied line";
    EXPECT_EQ(Lines().back(), MessageAppliedLine);
    EXPECT_EQ(Count(), "12");

    // Nothing waits any more: "Apply" does nothing.
    station.trace.clear();
    messages->ConfigStationBtnClick();
    EXPECT_TRUE(station.trace.empty());
}

TEST_F(MessagesFixture, WithAutoTheTimerAppliesIt)
{
    if (!Listen())
        GTEST_SKIP();
    messages->AutoMsgConfigChk->SetChecked(true);
    LoopbackSender sender;
    ASSERT_TRUE(sender.Send("[GlobalMsg],Freq=01280000,,Offset=0"));
    ASSERT_TRUE(Pump([&] { return !station.trace.empty(); })) << "the 500 ms timer applies the message";
    EXPECT_EQ(station.trace, GlobalApplied);
    EXPECT_FALSE(state.ConfigMessagePending);
    EXPECT_FALSE(messages->TimerSendMessage->isActive());
}

TEST_F(MessagesFixture, OtherMarkersAndLongDatagramsChangeNothing)
{
    if (!ReceiveOneGlobalMessage())
        GTEST_SKIP();
    LoopbackSender sender;
    const MessageFields waiting = state.ConfigMessageFields;
    for (const char* other : {"[SoloMsg],Station,Provider,01255000", "[CompletMsg],a,b", "[Other],Freq=01255000",
                              "[globalmsg],Freq=01255000", " [GlobalMsg],Freq=01255000", ",,,", ""})
        ASSERT_TRUE(sender.Send(other)) << other;
    // Datagrams arrive in order on loopback: once the long one is counted, the others were handled.
    ASSERT_TRUE(sender.Send("[GlobalMsg],Freq=" + std::string(600, '1')));
    ASSERT_TRUE(Pump([&] { return messages->DroppedDatagrams() == 1; }));
    ASSERT_TRUE(sender.Send(std::string(513, 'x')));
    ASSERT_TRUE(Pump([&] { return messages->DroppedDatagrams() == 2; }));

    std::vector<std::string> expected = GlobalLines;
    expected.push_back("datagrams longer than 512 bytes dropped: 2"); // one line, rewritten
    EXPECT_EQ(Lines(), expected);
    EXPECT_EQ(Count(), "12");
    EXPECT_EQ(state.ConfigMessageFields, waiting);
    EXPECT_TRUE(state.ConfigMessagePending);
    EXPECT_EQ(blindModeSelections, 1);
    messages->ConfigStationBtnClick();
    EXPECT_EQ(station.trace, GlobalApplied) << "the waiting message is the one applied";
}

// Only the group's datagrams retune the receiver: one sent straight to the port is dropped and counted in one
// line, and the group's through another interface than TS_LocalIP's is never handed over.
TEST_F(MessagesFixture, OnlyDatagramsSentToTheGroupAreTaken)
{
    if (!Listen())
        GTEST_SKIP();
    LoopbackSender direct("127.0.0.1");
    ASSERT_TRUE(direct.Send("[GlobalMsg],Freq=01255000"));
    ASSERT_TRUE(direct.Send("[GlobalMsg],Freq=01266000"));
    // The group's through the private network's other interface (only there; with a TTL of 0 the datagram
    // stays on this machine anyway).
    if (InPrivateNetwork()) {
        LoopbackSender otherInterface(TestGroup(), "198.51.100.1");
        ASSERT_TRUE(otherInterface.Ready());
        ASSERT_TRUE(otherInterface.Send("[GlobalMsg],Freq=01277000"));
    }
    // Datagrams arrive in order on loopback: once the group's message is shown, the others were handled.
    ASSERT_TRUE(LoopbackSender().Send("[GlobalMsg],Freq=01280000,,Offset=0"));
    ASSERT_TRUE(Pump([&] { return Lines().size() >= 12; })) << ::testing::PrintToString(Lines());

    std::vector<std::string> expected = {"datagrams not sent to the group " + TestGroup() + " dropped: 2"};
    expected.insert(expected.end(), GlobalLines.begin(), GlobalLines.end());
    EXPECT_EQ(Lines(), expected);
    EXPECT_EQ(messages->NotForGroupDatagrams(), 2u);
    EXPECT_EQ(state.ConfigMessageFields[1], "Freq=01280000");
    EXPECT_EQ(blindModeSelections, 1);
}

// Another program on this machine listening on the same port for another group: that group's datagrams never
// reach the listener. (Linux hands a socket bound to a port the datagrams of every group that any socket of
// the machine joined, unless the socket asks for its own groups only; the listener would then drop and
// count them.)
TEST_F(MessagesFixture, AnotherGroupOnTheSamePortIsNotHeard)
{
    if (!Listen())
        GTEST_SKIP();
    const std::string otherGroup = "239.254." + std::to_string((getpid() >> 8) & 0xFF) + "." + std::to_string(getpid() & 0xFF);
    // The other program's socket: bound to the port on every address, its group joined on 127.0.0.1.
    const int other = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(other, 0);
    const int on = 1;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(TestPort());
    ip_mreq membership{};
    ASSERT_EQ(inet_pton(AF_INET, otherGroup.c_str(), &membership.imr_multiaddr), 1);
    membership.imr_interface.s_addr = htonl(INADDR_LOOPBACK);
    const bool joined = ::setsockopt(other, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) == 0 &&
                        ::bind(other, reinterpret_cast<const sockaddr*>(&local), sizeof local) == 0 &&
                        ::setsockopt(other, IPPROTO_IP, IP_ADD_MEMBERSHIP, &membership, sizeof membership) == 0;
    ASSERT_TRUE(joined);

    constexpr int sent = 20;
    LoopbackSender toOther(otherGroup);
    for (int i = 0; i < sent; ++i)
        ASSERT_TRUE(toOther.Send("[GlobalMsg],Freq=0125" + std::to_string(1000 + i)));
    // The other program has them all: they reached this port on this machine (a bound, not a pace).
    int arrived = 0;
    char buffer[64];
    for (pollfd p{other, POLLIN, 0}; arrived < sent && ::poll(&p, 1, kWaitMs) == 1; ++arrived)
        ASSERT_GT(::recv(other, buffer, sizeof buffer, 0), 0);
    ::close(other);
    ASSERT_EQ(arrived, sent);

    // Datagrams arrive in order on loopback: once the group's message is shown, anything before it was handled.
    ASSERT_TRUE(LoopbackSender().Send("[GlobalMsg],Freq=01280000,,Offset=0"));
    ASSERT_TRUE(Pump([&] { return Lines().size() >= 11; })) << ::testing::PrintToString(Lines());
    EXPECT_EQ(Lines(), GlobalLines);
    EXPECT_EQ(messages->NotForGroupDatagrams(), 0u) << "the other group's datagrams reached the listener";
    EXPECT_EQ(state.ConfigMessageFields[1], "Freq=01280000");
}

TEST_F(MessagesFixture, AFloodKeepsTheMemoBoundedAndEachTurnShort)
{
    if (!Listen())
        GTEST_SKIP();
    LoopbackSender sender;
    for (int i = 0; i < 10'000; ++i)
        sender.Send("[GlobalMsg],Freq=" + std::to_string(i));
    // One turn of the event loop handles a bounded number of datagrams; the system drops what its socket
    // buffer cannot hold.
    messages->IdIPMCastClient1->ReadPending();
    EXPECT_GT(blindModeSelections, 0);
    EXPECT_LE(blindModeSelections, MulticastListener::DatagramsPerTurn);
    // The rest, until nothing more arrives.
    int before = -1;
    ASSERT_TRUE(Pump([&] {
        const bool still = before == blindModeSelections;
        before = blindModeSelections;
        if (!still)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return still;
    }));
    const std::vector<std::string> lines = Lines();
    EXPECT_LE(lines.size(), size_t(StationMessages::MemoStationMaxLines));
    EXPECT_EQ(Count(), std::to_string(lines.size()));
    ASSERT_GE(lines.size(), 11u);
    EXPECT_EQ(lines[lines.size() - 11], "[GlobalMsg]");
    EXPECT_EQ(lines[lines.size() - 10], state.ConfigMessageFields[1]) << "the memo ends with the last message";
    messages->ConfigStationBtnClick();
    const std::string last(FieldValue(state.ConfigMessageFields[1]));
    EXPECT_EQ(station.trace, (Trace{"Tone 0", "Wide off", "LowSR off", "Doppler off", "Freq " + Low32Padded(std::stoi(last), 8),
                                    "mskFrequencyChange", "mskSymbolRateChange"}))
        << "only the last message is applied, once";
}

TEST_F(MessagesFixture, BadInput)
{
    using namespace std::string_literals;
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> shown; // the memo's lines
        bool pending;
        Trace applied; // what Apply does then
    };
    const Trace quiet = {"Tone 0", "Wide off", "LowSR off", "Doppler off", "mskFrequencyChange", "mskSymbolRateChange"};
    auto blanks = [](std::vector<std::string> lines) {
        lines.resize(11);
        return lines;
    };
    std::string fortyFields = "[GlobalMsg]";
    for (int i = 1; i < 40; ++i)
        fortyFields += "," + std::to_string(i);
    const std::vector<Case> cases = {
        {"empty", "", {}, false, {}},
        {"commas only", ",,,,,,", {}, false, {}},
        {"the marker alone", "[GlobalMsg]", blanks({"[GlobalMsg]"}), true, quiet},
        {"forty fields", fortyFields, {"[GlobalMsg]", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}, true,
         {"Tone 0", "Wide off", "LowSR off", "Doppler off", "Freq 00000001", "Offset 00000002", "mskFrequencyChange",
          "SR 00004", "mskSymbolRateChange"}},
        {"600 bytes", "[GlobalMsg],Freq=" + std::string(583, '1'), {"datagrams longer than 512 bytes dropped: 1"},
         false, {}},
        {"a NUL in a number", "[GlobalMsg],Freq=012\0" "55000"s, blanks({"[GlobalMsg]", "Freq=012?55000"}), true, quiet},
        {"bytes outside ASCII", "[GlobalMsg],Freq=\xC3\xA9", blanks({"[GlobalMsg]", "Freq=??"}), true, quiet},
        {"Freq=abc", "[GlobalMsg],Freq=abc", blanks({"[GlobalMsg]", "Freq=abc"}), true, quiet},
        {"25 digits", "[GlobalMsg],Freq=1234567890123456789012345",
         blanks({"[GlobalMsg]", "Freq=1234567890123456789012345"}), true, quiet},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh area each time.
        station.trace.clear();
        StationMessagesView view;
        view.selectBlindMode = [] {};
        state.ConfigMessagePending = false;
        state.ConfigMessageFields = {};
        messages = std::make_unique<StationMessages>(state, &panel, station.View(), std::move(view));
        Receive(c.bytes);
        EXPECT_EQ(Lines(), c.shown);
        EXPECT_EQ(state.ConfigMessagePending, c.pending);
        messages->ConfigStationBtnClick();
        EXPECT_EQ(station.trace, c.applied);
        if (!c.applied.empty()) {
            EXPECT_EQ(Lines().back(), MessageAppliedLine);
        }
    }
}

TEST_F(MessagesFixture, ARunningTimerIsNotRestarted)
{
    // Messages under 500 ms apart would otherwise keep the timer from ever firing.
    Receive("[GlobalMsg],Freq=01280000");
    ASSERT_TRUE(messages->TimerSendMessage->isActive());
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Receive("[GlobalMsg],Freq=01290000");
    EXPECT_TRUE(messages->TimerSendMessage->isActive());
    // At least 300 ms have passed since its start: at most 200 ms are left (225 with a coarse timer's 5 %
    // slack), against 475 or more after a restart.
    EXPECT_LE(messages->TimerSendMessage->remainingTime(), 400) << "the timer kept its start";
    EXPECT_EQ(state.ConfigMessageFields[1], "Freq=01290000") << "the last message is the one that waits";
}

} // namespace
} // namespace ondrel::testing
