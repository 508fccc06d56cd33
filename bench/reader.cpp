// The stream reader's cost per block, output by output (capture for the table analysis, recording to a
// file on a RAM disk, UDP to a loopback socket, graph batches into a "usrcsrc ! fakesink" pipeline), each
// beside the reader with no output and a plain read + copy loop over the same bytes of the same simulated
// stream channel, in the same run. The channel delivers as fast as it is read. Every figure is wall time
// per 1316-byte block on the reader's thread; the closing lines give what each output adds to a block and
// the stream rate the reader sustains with all four on.
#include <benchmark/benchmark.h>


#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include "bench/loopback_sink.h"
#include "receiver/receiver_state.h"
#include "hardware/bridge_devices.h"
#include "sim/sim_library.h"
#include "sim/board.h"
#include "sim/ts_generator.h"
#include "stream/analysis/ts_analysis.h"
#include "stream/playback/playback_graph.h"
#include "stream/reader/ts_reader.h"
#include "stream/reader/usrc_feed.h"
#include "stream/usrc/usrc_set.h"

namespace {

using namespace ondrel;

constexpr int kBlock = hw::BridgeDevices::TsBlockSize;

// The outputs a run switches on.
enum Outputs : int64_t { kCapture = 1, kRecording = 2, kUdp = 4, kGraph = 8, kAll = 15, kAllButGraph = 7 };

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

using ondrel::bench::LoopbackSink;

class QuietMainSide final : public stream::ReaderMainSide {
public:
    explicit QuietMainSide(std::atomic<uint8_t>& request) : request_(request) {}
    void EnableAnalysisTimerSync() override { request_.store(0); }
    void ShowStreamDeviceLost() override {}
    void ShowReaderMessage(const std::string& text) override { std::fprintf(stderr, "reader: %s\n", text.c_str()); }
    void RecordingEnded(const std::string& line) override { std::fprintf(stderr, "reader: %s\n", line.c_str()); }
    void UdpRefused(const std::string& line) override { std::fprintf(stderr, "reader: %s\n", line.c_str()); }
    void UdpResumed() override {}
    void StreamLoss(const std::string& line) override { std::fprintf(stderr, "reader: %s\n", line.c_str()); }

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

// One aligned block read and handed to the outputs chosen by the argument, per iteration.
void BM_ReaderOutputs(benchmark::State& state)
{
    const int64_t outputs = state.range(0);
    Channel channel;
    testing::UsrcFakesinkFeed graph;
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
    shared.AnalysisCaptureOn = (outputs & kCapture) != 0;
    shared.AnalysisBlockLimit = receiver::ReceiverState::AnalysisBlockLimitMax;
    shared.RecordingOn = (outputs & kRecording) != 0;
    shared.UdpOutputOn = (outputs & kUdp) != 0;
    shared.GraphRunning = (outputs & kGraph) != 0;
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
    state.counters["blocks"] = double(blocks);
    state.counters["udp_refused"] = double(udp.Refused());
    state.counters["graph_dropped_MB"] = double(graph.Counters().bytesDropped) / 1e6;
    recording.Close();
    std::filesystem::remove_all(folder);
}

// Keeps the time per block of each run for the closing lines. With repetitions only the mean counts
// (the other aggregates are spreads, not times).
class BlockCostReporter final : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred || run.iterations == 0)
                continue;
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "mean")
                continue;
            const double nsPerBlock = run.GetAdjustedRealTime() * Scale(run.time_unit);
            std::string name = run.run_name.function_name;
            if (!run.run_name.args.empty())
                name += "/" + run.run_name.args;
            perBlock[name] = nsPerBlock;
        }
    }

    std::map<std::string, double> perBlock;

private:
    static double Scale(benchmark::TimeUnit unit)
    {
        switch (unit) {
        case benchmark::kSecond: return 1e9;
        case benchmark::kMillisecond: return 1e6;
        case benchmark::kMicrosecond: return 1e3;
        default: return 1;
        }
    }
};

BENCHMARK(BM_PlainReadAndCopy)->MinTime(1.0);
// Alone, the graph's consumer cannot keep up with the reader (most batches are refused, cheaply); beside
// the other three it can, so its share is also given as all four less the other three.
BENCHMARK(BM_ReaderOutputs)->ArgName("outputs")->Arg(0)->Arg(kCapture)->Arg(kRecording)->Arg(kUdp)->Arg(kGraph)
    ->Arg(kAllButGraph)->Arg(kAll)->MinTime(2.0);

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
    BlockCostReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const auto& t = reporter.perBlock;
    auto at = [&](const std::string& name) {
        const auto found = t.find(name);
        return found == t.end() ? -1.0 : found->second;
    };
    const double plain = at("BM_PlainReadAndCopy");
    const double none = at("BM_ReaderOutputs/outputs:0");
    if (plain <= 0 || none <= 0)
        return 0;
    std::printf("ns per 1316-byte block: plain read+copy %.0f, reader without outputs %.0f\n", plain, none);
    const std::pair<const char*, int64_t> parts[] = {
        {"capture", kCapture}, {"recording", kRecording}, {"UDP", kUdp}, {"graph", kGraph}, {"all four", kAll}};
    for (const auto& [label, bits] : parts) {
        const double with = at("BM_ReaderOutputs/outputs:" + std::to_string(bits));
        if (with > 0)
            std::printf("  %-10s +%6.0f ns per block (%.0f ns in all)\n", label, with - none, with);
        if (bits == kGraph && with > 0)
            std::printf("             (alone, most of its batches are refused: see graph_dropped_MB)\n");
    }
    const double all = at("BM_ReaderOutputs/outputs:" + std::to_string(kAll));
    const double allButGraph = at("BM_ReaderOutputs/outputs:" + std::to_string(kAllButGraph));
    if (all > 0 && allButGraph > 0)
        std::printf("  graph beside the other three: +%.0f ns per block\n", all - allButGraph);
    if (all > 0)
        std::printf("reader with all four outputs: %.0f MB/s of stream (channel B carries at most about "
                    "8 MB/s)\n",
                    kBlock / all * 1e3);
    return 0;
}
