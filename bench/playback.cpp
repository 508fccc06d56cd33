// The playback graph fed like the stream reader feeds it, beside GStreamer's own
// "filesrc ! tsdemux ! decodebin ! fakesink" on the same file, in the same run:
// - CPU time per second of stream (the Time column shows CPU milliseconds per stream second);
// - the time from the first SendData to the first picture at the panel.
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <vector>

#include "hardware/clock.h"
#include "stream/playback/playback_graph.h"
#include "stream/playback/ts_feed.h"

extern char** environ;

namespace {

using namespace ondrel::stream;
using ondrel::testing::ReadProgrammes;
using ondrel::testing::ReadTestStream;
using ondrel::testing::StreamByteRate;
using ondrel::testing::StreamFeeder;
using ondrel::testing::WaitFor;

double ProcessCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Notes when the first picture arrives.
class FirstFramePanel final : public VideoPanel {
public:
    VideoSize ClientSize() const override { return {720, 576}; }
    void PresentFrame(const VideoFrameView&, const VideoRect&) override
    {
        int64_t none = 0;
        firstAt.compare_exchange_strong(none, ondrel::currentClock().nowMicros());
    }
    std::atomic<int64_t> firstAt{0};
};

struct Input {
    std::vector<uint8_t> bytes;
    double rate = 0;
    int videoPid = -1;
    int audioPid = -1;
    std::string path;
    double Seconds() const { return rate > 0 ? double(bytes.size()) / rate : 0; }
};

Input Load(const std::string& name)
{
    Input input;
    input.bytes = ReadTestStream(name + ".ts");
    input.rate = StreamByteRate(input.bytes);
    const auto programmes = ReadProgrammes(name);
    if (!programmes.empty()) {
        input.videoPid = programmes[0].VideoPid();
        input.audioPid = programmes[0].AudioPid();
    }
    input.path = std::string(std::getenv("ONDREL_TEST_DATA")) + "/" + name + ".ts";
    return input;
}

// Plays the stream once through a graph at the stream's own rate; returns false when it cannot.
bool PlayOnce(const Input& input, const std::string& graph, VideoPanel* panel, int blocksPerBatch)
{
    std::string error;
    if (!CreateDirectShowGraph(panel, false, false, error, false, graph))
        return false;
    Mpeg2DemultiplexerSetNewPids(input.videoPid, input.audioPid);
    StreamFeeder feeder(input.bytes, blocksPerBatch, input.rate);
    feeder.Start();
    WaitFor([&] { return feeder.Finished(); }, int(input.Seconds() * 1000) + 10000);
    feeder.Stop();
    // Let the last pictures drain (the graph holds about its latency).
    uint64_t frames = GetPlaybackCounters().videoFrames;
    WaitFor(
        [&] {
            const uint64_t now = GetPlaybackCounters().videoFrames;
            const bool settled = now == frames;
            frames = now;
            return settled && frames > 0;
        },
        3000);
    FreeDirectShowGraph();
    return true;
}

void BM_GraphCpuPerStreamSecond(benchmark::State& state, const char* stream, const char* graph)
{
    const Input input = Load(stream);
    if (input.bytes.empty() || input.rate <= 0) {
        state.SkipWithError("test stream missing");
        return;
    }
    FirstFramePanel panel;
    for (auto _ : state) {
        const double before = ProcessCpuSeconds();
        if (!PlayOnce(input, graph, &panel, int(state.range(0)))) {
            state.SkipWithError("graph not built");
            return;
        }
        state.SetIterationTime((ProcessCpuSeconds() - before) / input.Seconds());
    }
    state.counters["stream_s"] = input.Seconds();
}

void BM_GstLaunchCpuPerStreamSecond(benchmark::State& state, const char* stream)
{
    const Input input = Load(stream);
    if (input.bytes.empty() || input.rate <= 0) {
        state.SkipWithError("test stream missing");
        return;
    }
    const std::string location = "location=" + input.path;
    for (auto _ : state) {
        std::vector<const char*> argv = {"gst-launch-1.0", "-q", "filesrc", location.c_str(), "!", "tsdemux",
                                         "!", "decodebin", "!", "fakesink", nullptr};
        pid_t child = 0;
        if (posix_spawnp(&child, argv[0], nullptr, nullptr, const_cast<char* const*>(argv.data()), environ) != 0) {
            state.SkipWithError("gst-launch-1.0 not found");
            return;
        }
        int status = 0;
        rusage usage{};
        wait4(child, &status, 0, &usage);
        const double cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
        state.SetIterationTime(cpu / input.Seconds());
    }
    state.counters["stream_s"] = input.Seconds();
}

void BM_SendDataToFirstFrame(benchmark::State& state, const char* stream, const char* graph)
{
    const Input input = Load(stream);
    if (input.bytes.empty() || input.rate <= 0) {
        state.SkipWithError("test stream missing");
        return;
    }
    for (auto _ : state) {
        FirstFramePanel panel;
        std::string error;
        if (!CreateDirectShowGraph(&panel, false, false, error, false, graph)) {
            state.SkipWithError("graph not built");
            return;
        }
        Mpeg2DemultiplexerSetNewPids(input.videoPid, input.audioPid);
        StreamFeeder feeder(input.bytes, int(state.range(0)), input.rate);
        const int64_t start = ondrel::currentClock().nowMicros();
        feeder.Start();
        const bool shown = WaitFor([&] { return panel.firstAt.load() != 0; }, 10000);
        feeder.Stop();
        FreeDirectShowGraph();
        if (!shown) {
            state.SkipWithError("no picture");
            return;
        }
        state.SetIterationTime(double(panel.firstAt.load() - start) * 1e-6);
    }
}

#define PLAYBACK_PAIR(stream, graph)                                                                    \
    BENCHMARK_CAPTURE(BM_GraphCpuPerStreamSecond, stream, #stream, graph)                              \
        ->Arg(10)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);                      \
    BENCHMARK_CAPTURE(BM_GstLaunchCpuPerStreamSecond, stream, #stream)                                 \
        ->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);                               \
    BENCHMARK_CAPTURE(BM_SendDataToFirstFrame, stream, #stream, graph)                                 \
        ->Arg(2)->Arg(10)->Arg(30)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond)

PLAYBACK_PAIR(mpeg2_mpa, "decod Mpeg2MPA.grf");
PLAYBACK_PAIR(h264_aac, "decod H264AAC.grf");
PLAYBACK_PAIR(h265_ac3, "decod H265AC3.grf");

} // namespace

int main(int argc, char** argv)
{
    // The graph's element comes from the plugin built here; the registry cache and the sound stay out
    // of the user's way unless asked for.
    setenv("GST_REGISTRY", ONDREL_BENCH_REGISTRY, 0);
    setenv("ONDREL_AUDIO", "none", 0);
    setenv("ONDREL_TEST_DATA", ONDREL_TEST_DATA_DIR, 0);
    std::string error;
    if (!InitPlayback(ONDREL_GST_PLUGIN_DIR, &error)) {
        std::fprintf(stderr, "GStreamer: %s\n", error.c_str());
        return 1;
    }
    SetGraphMessageSink([](const std::string& text) { std::fprintf(stderr, "graph: %s\n", text.c_str()); });
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
