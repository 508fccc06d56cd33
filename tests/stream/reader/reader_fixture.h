#pragma once
// The reader's steps driven one by one on the test thread, which is also the mailbox's main thread, so
// the reader's calls onto the main thread run at once. The driver answers are scripted.
#include "stream/reader/reader_rig.h"

#include "receiver/receiver_state.h"
#include "hardware/clock.h"
#include "stream/analysis/ts_analysis.h"
#include "stream/reader/stream_outputs.h"

#include <gtest/gtest.h>

#include <ctime>

namespace ondrel::testing {

inline const char* kFirstName = "NO-INI_14_12_2026_23h18_38.TS";
inline const char* kSecondName = "NO-INI_14_12_2026_23h18_38_2.TS";

struct ReaderFixture : ::testing::Test {
    VirtualClock clock;
    ScopedClock installed{clock};
    ScriptedLibrary library;
    hw::BridgeDevices devices{library, {}, {}};
    receiver::ReceiverState state;
    stream::TsAnalysis analysis;
    TempDir dir;
    stream::RecordingOptions recordingOptions{dir.Path(), [] { return std::string("NO-INI"); }, FixedTime, {}};
    stream::RecordingOutput recording{recordingOptions};
    stream::UdpSender udp;
    FakeGraph graph;
    stream::MainThreadMailbox mailbox;
    std::atomic<uint8_t> timerRequest{0};
    FakeMainSide main{timerRequest};
    stream::PauseGate gate{false};
    stream::TsReader reader{
        stream::ReaderLinks{devices, state, analysis, recording, udp, graph, mailbox, main, timerRequest}, gate};

    ReaderFixture()
    {
        devices.DeviceHandleB = 0x101;
        state.FastReadMode = true;
        state.SymbolRateKs = 1500;
        state.DemodLockMode = 2;
    }

    // Runs the read loop until the scripted answers are used up.
    void RunUntilDrained()
    {
        library.onRead = [this, previous = library.onRead](int call) {
            if (previous)
                previous(call);
            if (library.reads.empty())
                gate.Terminate();
        };
        reader.Execute();
    }

    // The main-thread events without the final "timer:off" of the loop's end.
    std::vector<std::string> EventsBeforeEnd() const
    {
        std::vector<std::string> e = main.events;
        if (!e.empty() && e.back() == "timer:off")
            e.pop_back();
        return e;
    }
};

inline std::vector<uint8_t> Slice(const std::vector<uint8_t>& bytes, size_t from, size_t count)
{
    return {bytes.begin() + long(from), bytes.begin() + long(from + count)};
}

inline std::vector<uint8_t> Concat(std::initializer_list<std::vector<uint8_t>> parts)
{
    std::vector<uint8_t> all;
    for (const auto& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// The outputs of the reader-thread suites: settings from `settings`, recordings into `dir` named after
// NO-INI and FixedTime, graph batches to `graph`, one local address.
inline stream::StreamOutputsOptions OutputsOptions(FakeSettings& settings, const TempDir& dir, stream::GraphFeed& graph)
{
    stream::StreamOutputsOptions options;
    options.settings = settings.Access();
    options.recording = {dir.Path(), [] { return std::string("NO-INI"); }, FixedTime, {}};
    options.graph = &graph;
    options.localAddresses = [] { return std::vector<std::string>{"192.0.2.7"}; };
    options.stackAddressCount = [] { return 1; };
    return options;
}

} // namespace ondrel::testing
