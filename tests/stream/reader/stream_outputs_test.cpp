// The main-thread side: the UDP sender's set-up, the switches and the recording at shut-down.
#include "stream/reader/reader_fixture.h"

using namespace ondrel;
using namespace ondrel::testing;

namespace {

// Drives StreamOutputs from the test's own thread, with no reader running: a test fills settings,
// addresses or state, calls one of the main-thread methods, and reads the result back from window
// (log lines in memo, lamps and switches as tags), settings and state. Members are destroyed in
// reverse order, so outputs, declared last, goes before the devices, state, window and address
// list it was built on; a new member it depends on belongs above it.
struct OutputsFixture : ::testing::Test {
    VirtualClock clock;
    // Stands after clock so that it is destroyed first and does not outlast the clock it refers
    // to.
    ScopedClock installed{clock};
    ScriptedLibrary library;
    hw::BridgeDevices devices{library, {}, {}};
    receiver::ReceiverState state;
    stream::TsAnalysis analysis;
    TempDir dir;
    FakeGraph graph;
    FakeWindow window;
    std::vector<std::string> addresses;
    FakeSettings settings;
    std::unique_ptr<stream::StreamOutputs> outputs;

    void SetUp() override
    {
        stream::StreamOutputsOptions options;
        options.settings = settings.Access();
        // FixedTime keeps the names of recordings predictable, so that tests can compare them or
        // open the file by name.
        options.recording = {dir.Path(), {}, FixedTime, {}};
        options.graph = &graph;
        // Both callbacks read the vector at the moment they are called, so a test can change
        // addresses between two calls of InitTS_UDP. They share one list, so the two counts in the
        // set-up's report agree here.
        options.localAddresses = [this] { return addresses; };
        options.stackAddressCount = [this] { return int(addresses.size()); };
        outputs = std::make_unique<stream::StreamOutputs>(devices, state, analysis, window.View(), options);
    }

    std::string Setting(const char* key) { return settings.Get(key).value_or("<none>"); }
};

// The separator that opens and closes the set-up's report. Because it is also the last line, the
// summary is found at the second-last place in memo.
const std::string Rule(70, 'x');

} // namespace

// The whole text has to be a decimal number from 1 to 65535, otherwise the result is 1234: a
// trailing letter, a leading space and a sign are all refused. 65536 is the first value past 16
// bits and would wrap to 0 if it were simply narrowed to uint16_t.
TEST(UdpPortFromText, NumbersOrTheDefaultPort)
{
    const std::vector<std::pair<std::string, uint16_t>> cases = {
        {"1234", 1234}, {"5004", 5004}, {"65535", 65535}, {"65536", 1234}, {"0", 1234},
        {"", 1234},     {"abc", 1234},  {"12a", 1234},    {" 80", 1234},   {"-1", 1234},
    };
    for (const auto& [text, port] : cases)
        EXPECT_EQ(stream::UdpPortFromText(text), port) << text;
}

// The configured local address is the second in the list, so keeping it shows that the whole list
// is searched and not just its first entry taken. The sender then cannot be opened, and the
// failure text joins the summary without a separator: the two adjacent literals form one memo
// line.
TEST_F(OutputsFixture, UdpSetUpWithLocalAddressesKeepsAConfiguredOne)
{
    addresses = {"192.0.2.10", "198.51.100.20"};
    settings.Set("TS_LocalIP", "198.51.100.20");
    settings.Set("TS_AddrUDP", "230.0.0.1");
    settings.Set("TS_Port", "1234");
    outputs->InitTS_UDP();
    // Binding to an address this machine does not have fails like a socket error.
    EXPECT_EQ(window.memo, (std::vector<std::string>{
                               Rule,
                               "            ------TS  IP and UDP detection ------",
                               "nbr of local IP: 2 ",
                               "IP n\u00b0 1 = 192.0.2.10",
                               "IP n\u00b0 2 = 198.51.100.20",
                               "nbr of local IP  touv\u00e9es avec nouvelle m\u00e9thode: 2 ",
                               "UDP address : 230.0.0.1 port : 1234 using IP interface : 198.51.100.20"
                               "pas de Socket, TS_UDP Impossible!",
                               Rule,
                           }));
    EXPECT_EQ(outputs->LocalIpCount(), 2);
    EXPECT_EQ(Setting("TS_LocalIP"), "198.51.100.20");
    // A failed socket shows in the client and the lamp, while the settings and the address count
    // stand as if it had opened.
    EXPECT_FALSE(outputs->TsUdpClient().Connected());
    EXPECT_EQ(window.ledUdp.tag, 0);
}

// Each row is a starting configuration and what InitTS_UDP makes of it. The local address and the
// interface in the summary are separate things: in the first row TS_LocalIP is rewritten to the
// first listed address, yet the summary names loopback as the interface, because the destination
// is loopback. With an empty list the destination is replaced and TS_LocalIP is left alone. With
// an empty destination the summary line is blank and the lamp stays off.
TEST_F(OutputsFixture, UdpSetUpAddressRules)
{
    struct Case {
        const char* name;
        std::vector<std::string> addresses;
        const char* localIp;     // setting before, nullptr: none
        const char* destination; // setting before, nullptr: none
        // The expected state after the call. The summary is the complete line, with the failure
        // text joined on where no socket can be opened.
        std::string localIpAfter, destinationAfter, summary;
        bool connected;
    };
    const std::vector<Case> cases = {
        {"an unknown local address becomes the first", {"192.0.2.10", "192.0.2.11"}, "0.0.0.0", "127.0.0.1",
         "192.0.2.10", "127.0.0.1", "UDP address : 127.0.0.1 port : 1234 using IP interface : 127.0.0.1", true},
        {"no local address: sent to this machine", {}, "0.0.0.0", "230.0.0.1", "0.0.0.0", "127.0.0.1",
         "UDP address : 127.0.0.1 port : 1234 using IP interface : 127.0.0.1", true},
        {"an empty destination: no sender", {"192.0.2.10"}, "192.0.2.10", "", "192.0.2.10", "", "", false},
        {"settings not read yet take their defaults", {"192.0.2.10"}, nullptr, nullptr, "192.0.2.10", "230.0.0.1",
         "UDP address : 230.0.0.1 port : 1234 using IP interface : 192.0.2.10pas de Socket, TS_UDP Impossible!",
         false},
        // A loopback address is this machine's own though the list leaves it out: the configuration keeps it.
        {"a loopback local address stays", {"192.0.2.10"}, "127.0.0.1", "230.0.0.1", "127.0.0.1", "230.0.0.1",
         "UDP address : 230.0.0.1 port : 1234 using IP interface : 127.0.0.1", true},
        // A name could hold the window for many seconds while it is looked up.
        {"a name is not looked up", {"127.0.0.1"}, "127.0.0.1", "localhost", "127.0.0.1", "localhost",
         "UDP address : localhost port : 1234 using IP interface : 127.0.0.1pas de Socket, TS_UDP Impossible!",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One StreamOutputs serves all rows, so whatever the row before left in the settings, the
        // memo and the lamp has to go first.
        settings.Clear();
        if (c.localIp)
            settings.Set("TS_LocalIP", c.localIp);
        if (c.destination)
            settings.Set("TS_AddrUDP", c.destination);
        addresses = c.addresses;
        window.memo.clear();
        // Put out by hand, so that a lit lamp can only come from this row's set-up.
        window.ledUdp.tag = 0;
        outputs->InitTS_UDP();
        // The condition groups as (localIp set or list not empty) ? after : none. In the row
        // without settings the list has an address, so the missing key is expected to be written
        // with it.
        EXPECT_EQ(Setting("TS_LocalIP"), c.localIp || !c.addresses.empty() ? c.localIpAfter : "<none>");
        // A missing destination is treated differently: the default group is used, as the summary
        // of that row shows, but the key stays unwritten. It is written only when the empty list
        // forces loopback.
        EXPECT_EQ(Setting("TS_AddrUDP"), c.destination || c.addresses.empty() ? c.destinationAfter : "<none>");
        // Has to be fatal: with fewer than two lines the unsigned size() - 2 below would wrap and
        // index far outside the vector.
        ASSERT_GE(window.memo.size(), 2u);
        EXPECT_EQ(window.memo[window.memo.size() - 2], c.summary);
        EXPECT_EQ(outputs->TsUdpClient().Connected(), c.connected);
        EXPECT_EQ(window.ledUdp.tag, c.connected ? 1 : 0);
        EXPECT_EQ(outputs->LocalIpCount(), c.addresses.size());
        EXPECT_EQ(outputs->LocalAddresses(), c.addresses);
    }
}

// A value that is replaced gets one "[UDP] " line naming the setting, the rejected value and the
// one used. 99999 must not be cut to 16 bits, which would give 34463, a valid but unintended port.
// The wildcard local address is replaced silently, as its row expects no line at all.
TEST_F(OutputsFixture, UdpValuesNotTakenAsTheyStandAreSaidWithWhatIsUsed)
{
    struct Case {
        const char* name;
        std::vector<std::string> addresses;
        const char* localIp;
        const char* destination;
        const char* port;
        std::vector<std::string> said; // the lines besides the set-up's own, in order
        std::string summary;
    };
    const std::vector<Case> cases = {
        {"a port beyond 16 bits: the default port, and the summary says so", {"127.0.0.1"}, "127.0.0.1",
         "127.0.0.1", "99999",
         {"[UDP] TS_Port=99999: not a port number (1 to 65535); 1234 is used instead"},
         "UDP address : 127.0.0.1 port : 1234 using IP interface : 127.0.0.1"},
        {"a port that is no number", {"127.0.0.1"}, "127.0.0.1", "127.0.0.1", "five",
         {"[UDP] TS_Port=five: not a port number (1 to 65535); 1234 is used instead"},
         "UDP address : 127.0.0.1 port : 1234 using IP interface : 127.0.0.1"},
        {"a local address this machine does not have", {"192.0.2.10", "192.0.2.11"}, "192.0.2.99", "127.0.0.1",
         "5004", {"[UDP] TS_LocalIP=192.0.2.99: not an address of this machine; 192.0.2.10 is used instead"},
         "UDP address : 127.0.0.1 port : 5004 using IP interface : 127.0.0.1"},
        {"any address (the default) is no replacement", {"192.0.2.10"}, "0.0.0.0", "127.0.0.1", "1234", {},
         "UDP address : 127.0.0.1 port : 1234 using IP interface : 127.0.0.1"},
        {"no network: this machine instead of the group", {}, "0.0.0.0", "230.0.0.1", "1234",
         {"[UDP] TS_AddrUDP=230.0.0.1: this machine has no network address; 127.0.0.1 is used instead"},
         "UDP address : 127.0.0.1 port : 1234 using IP interface : 127.0.0.1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings.Clear();
        settings.Set("TS_LocalIP", c.localIp);
        settings.Set("TS_AddrUDP", c.destination);
        settings.Set("TS_Port", c.port);
        addresses = c.addresses;
        window.memo.clear();
        outputs->InitTS_UDP();
        // Only the lines that start with the prefix are kept, in their order; rfind with position
        // 0 tests the start of the line alone, so the prefix further on would not count.
        std::vector<std::string> said;
        for (const std::string& line : window.memo)
            if (line.rfind("[UDP] ", 0) == 0)
                said.push_back(line);
        EXPECT_EQ(said, c.said);
        ASSERT_GE(window.memo.size(), 2u);
        EXPECT_EQ(window.memo[window.memo.size() - 2], c.summary);
        // All rows end up with loopback as destination, so the socket can be opened on a machine
        // that has none of the listed addresses.
        EXPECT_TRUE(outputs->TsUdpClient().Connected());
    }
}

// A machine whose only address is loopback: the stream goes to 127.0.0.1, and arrives there.
TEST_F(OutputsFixture, WithoutALocalAddressTheStreamArrivesOnLoopback)
{
    // The address list stays empty in this test, which is what makes InitTS_UDP replace the group
    // address below. The receiver picks the port, so it has to exist before TS_Port is set.
    LoopbackReceiver receiver;
    settings.Set("TS_AddrUDP", "230.0.0.1");
    settings.Set("TS_Port", std::to_string(receiver.Port()));
    outputs->InitTS_UDP();
    ASSERT_TRUE(outputs->TsUdpClient().Connected());
    const std::vector<uint8_t> block = NumberedBlock(3);
    EXPECT_EQ(outputs->TsUdpClient().Send(block.data(), block.size()), stream::UdpSendOutcome::Sent);
    // Comparing the whole list checks three things at once: one block leaves as one datagram, its
    // bytes are unchanged, and nothing else was sent.
    EXPECT_EQ(receiver.Take(), std::vector<std::vector<uint8_t>>{block});
}

// The lamp-like switch tag and state.UdpOutputOn have to change together. No sender was set up
// here, so the switch works whether or not there is one.
TEST_F(OutputsFixture, TheUdpSwitchTogglesTheOutput)
{
    outputs->UDPswitch();
    EXPECT_EQ(window.udpSwitch.tag, 1);
    EXPECT_TRUE(state.UdpOutputOn);
    outputs->UDPswitch();
    EXPECT_EQ(window.udpSwitch.tag, 0);
    EXPECT_FALSE(state.UdpOutputOn);
}

TEST_F(OutputsFixture, FastDvbS2IsNotForwardedAndTheLampAndLogSaySo)
{
    // The reader forwards nothing for DVB-S2 at 27,500 kS/s and above: the lamp is off while that holds, one
    // line says that forwarding stopped, one that it resumed. A lost lock (no mode) keeps what was shown; a
    // symbol rate entered below the limit ends it at once.
    const std::string stopped = "UDP output stopped: DVB-S2 at 27500 kS/s and above is not forwarded";
    const std::string resumed = "UDP output resumed";
    LoopbackReceiver receiver;
    settings.Set("TS_AddrUDP", "127.0.0.1");
    settings.Set("TS_LocalIP", "127.0.0.1");
    settings.Set("TS_Port", std::to_string(receiver.Port()));
    outputs->InitTS_UDP();
    ASSERT_EQ(window.ledUdp.tag, 1);
    // One call of ShowUdpForwarding: the rate and mode it finds, then the lamp and the lines it
    // must add. The method remembers what it showed last, so the steps depend on their order; the
    // fourth expects a dark lamp only because the third left it dark.
    struct Step {
        uint32_t symbolRateKs;
        uint8_t mode;
        int lamp;
        std::vector<std::string> lines;
    };
    const Step steps[] = {
        {27'500, 0, 1, {}},        // tuned, not locked yet: nothing known
        {27'500, 2, 0, {stopped}}, // DVB-S2 locked
        {27'500, 2, 0, {}},        // said once
        {27'500, 0, 0, {}},        // the lock lost and searched for again
        {27'500, 2, 0, {}},
        {27'500, 1, 1, {resumed}}, // DVB-S at the same rate is forwarded
        {30'000, 2, 0, {stopped}},
        {27'499, 0, 1, {resumed}}, // a lower rate entered
        {27'499, 2, 1, {}},
        {45'000, 1, 1, {}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::to_string(s.symbolRateKs) + " kS/s, mode " + std::to_string(s.mode));
        state.SymbolRateKs = s.symbolRateKs;
        state.DemodLockMode = s.mode;
        // Emptied before each step, so an empty list of expected lines proves that nothing was
        // said again.
        window.memo.clear();
        outputs->ShowUdpForwarding();
        EXPECT_EQ(window.ledUdp.tag, s.lamp);
        EXPECT_EQ(window.memo, s.lines);
    }

    // Refusals and the rate together: the lamp is lit only when neither holds.
    state.SymbolRateKs = 27'500;
    // Two causes are tracked apart here, the rate and the refusals. UdpResumed ends only the
    // refusal, so the lamp stays dark while the rate still holds.
    state.DemodLockMode = 2;
    outputs->ShowUdpForwarding();
    outputs->UdpRefused("");
    outputs->UdpResumed();
    EXPECT_EQ(window.ledUdp.tag, 0) << "the datagrams leave again, but the rate still withholds them";
    // The same in the other order: mode 1 lifts the rate's hold first, and the lamp has to wait
    // for UdpResumed.
    outputs->UdpRefused("");
    state.DemodLockMode = 1;
    outputs->ShowUdpForwarding();
    EXPECT_EQ(window.ledUdp.tag, 0) << "forwarded again, but the system refuses the datagrams";
    outputs->UdpResumed();
    EXPECT_EQ(window.ledUdp.tag, 1);

    // Without a sender nothing is forwarded anyway: no line about the rate, before or after.
    state.DemodLockMode = 2;
    outputs->ShowUdpForwarding();
    // The sender is released while forwarding is stopped by the rate. The change to mode 1 that
    // follows would therefore bring a "resumed" line if the missing sender were not taken into
    // account.
    outputs->ReleaseUdp();
    window.memo.clear();
    for (const uint8_t mode : {2, 1, 2}) {
        state.DemodLockMode = mode;
        outputs->ShowUdpForwarding();
    }
    EXPECT_TRUE(window.memo.empty());
}

TEST_F(OutputsFixture, TheRecordSwitchAsksForARecordingAndStopsIt)
{
    outputs->RecordOnOffBtnDblClick();
    EXPECT_EQ(window.recordSwitch.tag, 1);
    EXPECT_TRUE(state.RecordingOn);
    EXPECT_EQ(window.ledRecord.tag, 1);
    EXPECT_EQ(window.memo, std::vector<std::string>{"Recording ready to start  "});
    EXPECT_TRUE(dir.Files().empty()); // the reader makes the file at its next block

    outputs->RecordOnOffBtnDblClick();
    EXPECT_EQ(window.recordSwitch.tag, 0);
    EXPECT_FALSE(state.RecordingOn);
    EXPECT_EQ(window.ledRecord.tag, 0);
    EXPECT_EQ(window.memo.back(), "Recording stopped.");
}

// Virtual time that lets a test look around while a wait runs.
class WatchedClock final : public Clock {
public:
    // Called on the sleeping thread with the length asked for, before the time moves on.
    std::function<void(int64_t)> during;
    int64_t nowMicros() override { return now_.load(); }
    void sleepMicros(int64_t us) override
    {
        if (during)
            during(us);
        now_ += us;
    }

private:
    // Atomic, so that one thread can read the time while another one's sleep advances it.
    std::atomic<int64_t> now_{1'000'000};
};

// The 500 ms wait at shut-down runs with the switch off and RecordingLock free, so a reader still
// writing is never held up by it.
TEST_F(OutputsFixture, AtShutDownAnOpenRecordingIsClosedComplete)
{
    outputs->CloseRecordingForExit(); // no file: nothing happens
    EXPECT_TRUE(window.memo.empty());

    state.RecordingOn = true;
    window.recordSwitch.tag = window.ledRecord.tag = 1;
    const std::vector<uint8_t> block = NumberedBlock(7);
    // An empty result means that the block was taken without an error. This call also opens the
    // file that the shut-down has to close.
    ASSERT_TRUE(outputs->RecordingFile().Record(block.data(), block.size(), state.RecordingOn).empty());
    WatchedClock watched;
    // Takes the place of the fixture's clock until the end of the test; declared after watched, it
    // is gone before watched is.
    ScopedClock use{watched};
    std::vector<std::pair<int64_t, bool>> waits; // length, and RecordingLock free meanwhile
    watched.during = [&](int64_t us) {
        std::mutex& lock = outputs->RecordingFile().RecordingLock;
        // Tried, not waited for: a blocking lock here would hang the test if the wait ran with the
        // lock held. It is given back before the wait goes on.
        const bool free = lock.try_lock();
        if (free)
            lock.unlock();
        waits.emplace_back(us, free && !state.RecordingOn && window.recordSwitch.tag == 0);
    };
    outputs->CloseRecordingForExit();
    // Exactly one wait of 500,000 microseconds, with the lock free, the state off and the switch
    // off during it, all folded into the one true.
    EXPECT_EQ(waits, (std::vector<std::pair<int64_t, bool>>{{500'000, true}}));
    EXPECT_FALSE(outputs->RecordingFile().IsOpen());
    EXPECT_FALSE(state.RecordingOn);
    EXPECT_EQ(window.recordSwitch.tag, 0);
    EXPECT_EQ(window.ledRecord.tag, 0);
    EXPECT_EQ(window.memo, std::vector<std::string>{"Recording stopped."});
    EXPECT_EQ(dir.Read(kFirstName), block); // gathered, written on close
}

// A request is used up by the call that serves it: the first call finds 1, turns the timer on and
// leaves 0; the second finds 0 and turns the timer off.
TEST_F(OutputsFixture, TheAnalysisTimerFollowsTheReadersRequest)
{
    outputs->AnalysisTimerRequest = 1;
    outputs->EnableAnalysisTimerSync();
    outputs->EnableAnalysisTimerSync();
    EXPECT_EQ(window.timer, (std::vector<bool>{true, false}));
    EXPECT_EQ(outputs->AnalysisTimerRequest.load(), 0);
}

// OM_ID is set after SetUp has built the outputs and still reaches the name, so it is looked up
// later, not at construction. FixedTime supplies the rest of the name.
TEST_F(OutputsFixture, TheRecordingIsNamedAfterTheStation)
{
    settings.Set("OM_ID", "F6ABC");
    state.RecordingOn = true;
    const std::vector<uint8_t> block = NumberedBlock(0);
    ASSERT_TRUE(outputs->RecordingFile().Record(block.data(), block.size(), state.RecordingOn).empty());
    EXPECT_EQ(outputs->RecordingFile().FileName(), "F6ABC_14_12_2026_23h18_38.TS");
}
