// The stream reader's throughput with its four outputs on (capture for the table analysis, recording to
// a file on a RAM disk, UDP to a loopback socket, graph batches into a "usrcsrc ! fakesink" pipeline),
// beside a plain read + copy loop over the same bytes of the same simulated stream channel, in the same
// run. The channel delivers as fast as it is read; both figures are MB/s of stream, and the closing line
// gives their ratio.
#include <benchmark/benchmark.h>

#include <gst/gst.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>

#include "receiver/receiver_state.h"
#include "hardware/bridge_devices.h"
#include "sim/sim_library.h"
#include "sim/board.h"
#include "sim/ts_generator.h"
#include "stream/analysis/ts_analysis.h"
#include "stream/playback/playback_graph.h"
#include "stream/reader/ts_reader.h"
#include "stream/usrc/usrc_set.h"

namespace {

using namespace ondrel;

constexpr int kBlock = hw::BridgeDevices::TsBlockSize;
double plainMBps = 0;
double readerMBps = 0;

// The simulated bridge with its stream channel open, delivering a generated stream as fast as it is read.
struct Channel {
    std::unique_ptr<sim::SimLibrary> library;
    std::unique_ptr<hw::BridgeDevices> devices;

    Channel()
    {
        std::string error;
        library = sim::SimLibrary::create(sim::defaultScenario(), error);
        if (!library)
            return;
        sim::ChannelB& b = library->board().bridge(0).channelB();
        b.setByteRate(0);
        b.setSource(sim::generateTestStream(7 * 1024));
        devices = std::make_unique<hw::BridgeDevices>(*library, nullptr, nullptr);
        devices->OpenDeviceB(1);
        devices->SetTimeoutsB(100, 100);
    }
};

// A UDP socket on 127.0.0.1 that nobody reads (the system drops what overflows it).
struct LoopbackSink {
    int fd = -1;
    uint16_t port = 0;
    LoopbackSink()
    {
        fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local);
        socklen_t length = sizeof local;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length);
        port = ntohs(local.sin_port);
    }
    ~LoopbackSink() { ::close(fd); }
};

// The graph's stream source element feeding a fakesink.
class FakesinkGraph final : public stream::GraphFeed {
public:
    FakesinkGraph()
    {
        GError* failure = nullptr;
        pipeline_ = gst_parse_launch("usrcsrc name=src ! fakesink sync=false async=false", &failure);
        if (failure) {
            std::fprintf(stderr, "pipeline: %s\n", failure->message);
            g_error_free(failure);
        }
        if (!pipeline_)
            return;
        GstElement* source = gst_bin_get_by_name(GST_BIN(pipeline_), "src");
        gpointer control = nullptr;
        g_object_get(source, usrc::kInterfaceProperty, &control, nullptr);
        gst_object_unref(source);
        set_ = static_cast<usrc::IUSRCSet*>(control);
        gst_element_set_state(pipeline_, GST_STATE_PLAYING);
        gst_element_get_state(pipeline_, nullptr, nullptr, 5 * GST_SECOND);
    }
    ~FakesinkGraph() override
    {
        if (!pipeline_)
            return;
        gst_element_set_state(pipeline_, GST_STATE_NULL);
        gst_object_unref(pipeline_);
    }
    bool Ready() const { return set_ != nullptr; }
    usrc::UsrcCounters Counters() const { return set_->GetCounters(); }

    std::mutex& Lock() override { return lock_; }
    stream::SourceCallResult SetBuffer(int32_t size) override { return {set_->SetBuffer(size), false, {}}; }
    stream::SourceCallResult SendData(const uint8_t* data, int32_t length) override
    {
        return {set_->SendData(data, length), false, {}};
    }

private:
    GstElement* pipeline_ = nullptr;
    usrc::IUSRCSet* set_ = nullptr;
    std::mutex lock_;
};

class QuietMainSide final : public stream::ReaderMainSide {
public:
    explicit QuietMainSide(std::atomic<uint8_t>& request) : request_(request) {}
    void EnableAnalysisTimerSync() override { request_.store(0); }
    void ShowStreamDeviceLost() override {}
    void ShowReaderMessage(const std::string& text) override { std::fprintf(stderr, "reader: %s\n", text.c_str()); }
    void RecordingEnded(const std::string& line) override { std::fprintf(stderr, "reader: %s\n", line.c_str()); }

private:
    std::atomic<uint8_t>& request_;
};

void BM_PlainReadAndCopy(benchmark::State& state)
{
    Channel channel;
    if (!channel.devices) {
        state.SkipWithError("no simulated channel");
        return;
    }
    alignas(64) uint8_t block[kBlock];
    for (auto _ : state) {
        const uint32_t got = channel.devices->ReadDeviceB(kBlock);
        std::memcpy(block, channel.devices->ReadBufferB.data(), got);
        benchmark::DoNotOptimize(block);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kBlock);
}

void BM_ReaderAllOutputs(benchmark::State& state)
{
    Channel channel;
    FakesinkGraph graph;
    if (!channel.devices || !graph.Ready()) {
        state.SkipWithError("no simulated channel or no usrcsrc element");
        return;
    }
    const std::string folder = "/dev/shm/ondrel-bench-reader-" + std::to_string(::getpid());
    std::filesystem::create_directories(folder);

    receiver::ReceiverState shared;
    shared.FastReadMode = true;
    shared.SymbolRateKs = 27000;
    shared.DemodLockMode = 2;
    shared.AnalysisCaptureOn = true;
    shared.AnalysisBlockLimit = receiver::ReceiverState::AnalysisBlockLimitMax;
    shared.RecordingOn = true;
    shared.UdpOutputOn = true;
    shared.GraphRunning = true;
    shared.Totalbuffers = 10;
    stream::TsAnalysis analysis;
    stream::RecordingOutput recording({folder, [] { return std::string("BENCH"); }, {}, {}});
    LoopbackSink sink;
    stream::UdpSender udp;
    std::string error;
    if (!udp.Connect("127.0.0.1", sink.port, "127.0.0.1", error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    stream::MainThreadMailbox mailbox;
    std::atomic<uint8_t> request{0};
    QuietMainSide mainSide(request);
    stream::PauseGate gate(false);
    auto reader = std::make_unique<stream::TsReader>(
        stream::ReaderLinks{*channel.devices, shared, analysis, recording, udp, graph, mailbox, mainSide, request}, gate);
    {
        std::lock_guard lock(graph.Lock());
        graph.SetBuffer(kBlock * 10);
    }

    int64_t blocks = 0;
    int64_t sinceFile = 0;
    for (auto _ : state) {
        if (reader->ReadTsBlock()) {
            reader->ProcessBlock();
            ++blocks;
        }
        if (analysis.Buffer.AnalysisBlockCount() > shared.AnalysisBlockLimit) {
            state.PauseTiming();
            analysis.InitAnalyseBuffer(); // keep the capture busy
            state.ResumeTiming();
        }
        if (++sinceFile == 20000) { // about 26 MB: a fresh file, the old one removed
            state.PauseTiming();
            recording.Close();
            std::filesystem::remove_all(folder);
            std::filesystem::create_directories(folder);
            sinceFile = 0;
            state.ResumeTiming();
        }
    }
    state.SetBytesProcessed(blocks * kBlock);
    state.counters["udp_refused"] = double(udp.Refused());
    state.counters["graph_dropped_MB"] = double(graph.Counters().bytesDropped) / 1e6;
    recording.Close();
    std::filesystem::remove_all(folder);
}

// Keeps the two rates to print their ratio at the end.
class RateReporter final : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            auto rate = run.counters.find("bytes_per_second");
            if (rate == run.counters.end() || run.error_occurred)
                continue;
            const double mbps = double(rate->second) / 1e6;
            if (run.benchmark_name().rfind("BM_PlainReadAndCopy", 0) == 0)
                plainMBps = mbps;
            else if (run.benchmark_name().rfind("BM_ReaderAllOutputs", 0) == 0)
                readerMBps = mbps;
        }
    }
};

BENCHMARK(BM_PlainReadAndCopy)->MinTime(1.0);
BENCHMARK(BM_ReaderAllOutputs)->MinTime(2.0);

} // namespace

int main(int argc, char** argv)
{
    setenv("GST_REGISTRY", ONDREL_BENCH_REGISTRY, 0);
    std::string error;
    if (!stream::InitPlayback(ONDREL_GST_PLUGIN_DIR, &error)) {
        std::fprintf(stderr, "GStreamer: %s\n", error.c_str());
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (plainMBps > 0 && readerMBps > 0)
        std::printf("plain read+copy %.0f MB/s, reader with all four outputs %.0f MB/s, ratio %.2f "
                    "(largest DVB-S2 stream ~15 MB/s, bridge FIFO limit ~40 MB/s)\n",
                    plainMBps, readerMBps, readerMBps / plainMBps);
    return 0;
}
