// The reader's steady state with every output on, the graph being the real stream source element: no
// allocation on the reader's thread and one driver read per block.
#include "stream/reader/reader_fixture.h"
#include "stream/reader/usrc_feed.h"
#include "support/forwarding_library.h"

#include "sim/sim_library.h"
#include "sim/board.h"

#include <cstdlib>
#include <new>

namespace {
// Allocations made by the counting thread while counting is on.
thread_local bool counting = false;
thread_local long allocations = 0;
} // namespace

// The replacements allocate with malloc, so free() is the matching release.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size)
{
    if (counting)
        ++allocations;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

using namespace ondrel;
using namespace ondrel::testing;

namespace {

// Counts the reads that reach the simulated driver.
class CountingLibrary final : public ForwardingLibrary {
public:
    explicit CountingLibrary(d2xx::Library& inner) : ForwardingLibrary(inner) {}
    int reads = 0;
    d2xx::Status read(d2xx::Handle h, uint8_t* b, uint32_t n, uint32_t& got) override
    {
        ++reads;
        return inner_.read(h, b, n, got);
    }
};

} // namespace

class ReaderSteadyState : public ::testing::TestWithParam<bool> {};

// Fast mode, and the low-rate mode that polls the receive queue before each read.
INSTANTIATE_TEST_SUITE_P(ReadModes, ReaderSteadyState, ::testing::Bool());

TEST_P(ReaderSteadyState, NoAllocationAndOneReadPerBlockWithEveryOutputOn)
{
    VirtualClock clock;
    ScopedClock installed{clock};
    std::string error;
    auto sim = sim::SimLibrary::create(sim::defaultScenario(), error);
    ASSERT_TRUE(sim) << error;
    sim::ChannelB& channel = sim->board().bridge(0).channelB();
    channel.setByteRate(0);
    channel.setSource(Concat({std::vector<uint8_t>(50, 0x00), NumberedStream(0, 2000)}));
    CountingLibrary library(*sim);
    hw::BridgeDevices devices(library, nullptr, nullptr);
    ASSERT_EQ(devices.OpenDeviceB(1), d2xx::status::ok);

    receiver::ReceiverState state;
    state.FastReadMode = GetParam();
    state.SymbolRateKs = 1500;
    state.AnalysisCaptureOn = true;
    state.AnalysisBlockLimit = 9360;
    state.RecordingOn = true;
    state.UdpOutputOn = true;
    state.GraphRunning = true;
    state.Totalbuffers = 10;
    stream::TsAnalysis analysis;
    TempDir dir;
    stream::RecordingOutput recording({dir.Path(), [] { return std::string("NO-INI"); }, FixedTime, {}});
    LoopbackReceiver receiver;
    stream::UdpSender udp;
    ASSERT_TRUE(udp.Connect("127.0.0.1", receiver.Port(), "127.0.0.1", error)) << error;
    UsrcFakesinkFeed graph;
    ASSERT_TRUE(graph.Ready()) << "usrcsrc not found: GST_PLUGIN_PATH must name the build's plugin folder";
    {
        std::lock_guard lock(graph.Lock()); // as the reader announces its batches when it starts
        ASSERT_TRUE(graph.SetBuffer(10 * kBlock).ok);
    }
    stream::MainThreadMailbox mailbox;
    std::atomic<uint8_t> request{0};
    FakeMainSide main(request);
    stream::PauseGate gate(false);
    stream::TsReader reader(stream::ReaderLinks{devices, state, analysis, recording, udp, graph, mailbox, main, request},
                            gate);

    // Warm-up: alignment, the recording file, the first capture and its timer request.
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(reader.ReadTsBlock());
        reader.ProcessBlock();
    }
    const int readsBefore = library.reads;
    const uint64_t handOversBefore = graph.handOvers;
    allocations = 0;
    counting = true;
    for (int i = 0; i < 1000; ++i) {
        if (!reader.ReadTsBlock())
            break;
        reader.ProcessBlock();
    }
    counting = false;
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(library.reads - readsBefore, 1000);
    EXPECT_EQ(graph.handOvers - handOversBefore, 100u);
    EXPECT_EQ(analysis.Buffer.AnalysisBlockCount(), 1020);
    EXPECT_EQ(udp.Sent() + udp.Refused(), 1020u);
    EXPECT_TRUE(recording.IsOpen());
    const usrc::UsrcCounters source = graph.Counters();
    EXPECT_EQ(source.bytesQueued + source.bytesDropped, 102u * 10 * kBlock);
}
