// The playback graph fed like the stream reader feeds it, beside an equal-work GStreamer graph in the
// same run, on the same test streams:
//   filesrc ! decodebin (the transport stream demultiplexed, both streams decoded)
//     pictures: queue ! videoconvert ! the panel's format ! fakesink sync=true
//     sound:    queue ! audioconvert ! audioresample ! volume ! audiopanorama (the programme's volume and
//               balance, as ours has them) ! fakesink sync=true
// Both sinks of both graphs wait for the clock, so both play at the stream's pace. Before any run every
// plugin either graph uses is loaded (the equal-work graph plays each stream once, untimed), so that
// neither pays for a first load the other does not.
// - Processor time per second of stream (the Time column shows CPU milliseconds per stream second): the
//   graph's own threads only. The feeding thread and this thread (building, polling, releasing) are
//   taken off, for both graphs alike.
// - Pictures and sound frames decoded, beside what the stream holds: the equal-work graph reaches the
//   file's end and drains its decoders; ours is live and drains only once its source has been idle for a
//   while, so each run waits for all but the last few (kFramesHeldBack), however the frames come.
// - The time from the first SendData to the first picture at the panel.
#include <benchmark/benchmark.h>

#include <gst/gst.h>
#include <time.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <vector>

#include "hardware/clock.h"
#include "stream/playback/playback_graph.h"
#include "stream/playback/ts_feed.h"

namespace {

using namespace ondrel::stream;
using ondrel::testing::FrameCounts;
using ondrel::testing::kFramesHeldBack;
using ondrel::testing::ReadProgrammes;
using ondrel::testing::ReadTestStream;
using ondrel::testing::StreamByteRate;
using ondrel::testing::StreamFeeder;
using ondrel::testing::StreamFrameCounts;
using ondrel::testing::WaitFor;

// The panel's pictures: 32-bit words 0xffRRGGBB in host order.
#if G_BYTE_ORDER == G_LITTLE_ENDIAN
constexpr const char* kPanelCaps = "video/x-raw,format=BGRx";
#else
constexpr const char* kPanelCaps = "video/x-raw,format=xRGB";
#endif

double CpuSeconds(clockid_t which)
{
    timespec t{};
    clock_gettime(which, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Processor time of the process less that of the calling thread, from construction on.
class GraphCpu {
public:
    GraphCpu() : process_(CpuSeconds(CLOCK_PROCESS_CPUTIME_ID)), thread_(CpuSeconds(CLOCK_THREAD_CPUTIME_ID)) {}
    double Seconds() const
    {
        return (CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - process_) - (CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - thread_);
    }

private:
    double process_;
    double thread_;
};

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
    FrameCounts frames;
    double Seconds() const { return rate > 0 ? double(bytes.size()) / rate : 0; }
    bool Usable() const { return !bytes.empty() && rate > 0 && frames.pictures > 0; }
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
    input.frames = StreamFrameCounts(name);
    return input;
}

struct Played {
    bool ok = false;
    double graphCpu = 0; // seconds
    uint64_t pictures = 0;
    uint64_t soundFrames = 0;
};

// Plays the stream once through our graph at the stream's own rate, until every picture and sound frame
// but those the decoders keep back has come.
Played PlayOurs(const Input& input, const std::string& graph, VideoPanel* panel, int blocksPerBatch)
{
    Played played;
    const GraphCpu cpu;
    std::string error;
    if (!CreateDirectShowGraph(panel, false, false, error, false, graph))
        return played;
    Mpeg2DemultiplexerSetNewPids(input.videoPid, input.audioPid);
    StreamFeeder feeder(input.bytes, blocksPerBatch, input.rate);
    feeder.Start();
    played.ok = WaitFor(
        [&] {
            const PlaybackCounters c = GetPlaybackCounters();
            return c.videoFrames >= input.frames.pictures - kFramesHeldBack &&
                   c.audioBuffers >= input.frames.soundFrames - kFramesHeldBack;
        },
        int(input.Seconds() * 1000) + 10000);
    feeder.Stop();
    const PlaybackCounters c = GetPlaybackCounters();
    played.pictures = c.videoFrames;
    played.soundFrames = c.audioBuffers;
    FreeDirectShowGraph();
    played.graphCpu = cpu.Seconds() - feeder.CpuSeconds();
    return played;
}

GstPadProbeReturn CountBuffer(GstPad*, GstPadProbeInfo*, gpointer counter)
{
    static_cast<std::atomic<uint64_t>*>(counter)->fetch_add(1, std::memory_order_relaxed);
    return GST_PAD_PROBE_OK;
}

void CountInto(GstElement* pipeline, const char* sinkName, std::atomic<uint64_t>* counter)
{
    GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), sinkName);
    GstPad* pad = gst_element_get_static_pad(sink, "sink");
    gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, CountBuffer, counter, nullptr);
    gst_object_unref(pad);
    gst_object_unref(sink);
}

// Plays the file once through the equal-work graph, to its end.
Played PlayEqualWork(const Input& input, const char* panelCaps)
{
    Played played;
    const GraphCpu cpu;
    const std::string description =
        "filesrc location=\"" + input.path + "\" ! decodebin name=d "
        "d. ! video/x-raw ! queue ! videoconvert ! " + panelCaps + " ! fakesink name=pictures sync=true "
        "d. ! audio/x-raw ! queue ! audioconvert ! audioresample ! volume ! audiopanorama method=simple ! "
        "fakesink name=sound sync=true";
    GError* failure = nullptr;
    GstElement* pipeline = gst_parse_launch(description.c_str(), &failure);
    if (failure) {
        std::fprintf(stderr, "equal-work graph: %s\n", failure->message);
        g_error_free(failure);
    }
    if (!pipeline)
        return played;
    std::atomic<uint64_t> pictures{0};
    std::atomic<uint64_t> soundFrames{0};
    CountInto(pipeline, "pictures", &pictures);
    CountInto(pipeline, "sound", &soundFrames);
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    GstBus* bus = gst_element_get_bus(pipeline);
    GstMessage* end = gst_bus_timed_pop_filtered(bus, GstClockTime(input.Seconds() + 10) * GST_SECOND,
                                                 GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    played.ok = end && GST_MESSAGE_TYPE(end) == GST_MESSAGE_EOS;
    if (end)
        gst_message_unref(end);
    gst_object_unref(bus);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    played.pictures = pictures.load();
    played.soundFrames = soundFrames.load();
    played.graphCpu = cpu.Seconds();
    return played;
}

void Report(benchmark::State& state, const Input& input, const Played& played)
{
    state.counters["stream_s"] = input.Seconds();
    state.counters["pictures"] = double(played.pictures);
    state.counters["pictures_in_stream"] = double(input.frames.pictures);
    state.counters["sound"] = double(played.soundFrames);
    state.counters["sound_in_stream"] = double(input.frames.soundFrames);
}

void BM_GraphCpuPerStreamSecond(benchmark::State& state, const char* stream, const char* graph)
{
    const Input input = Load(stream);
    if (!input.Usable()) {
        state.SkipWithError("test stream missing");
        return;
    }
    FirstFramePanel panel;
    Played played;
    for (auto _ : state) {
        played = PlayOurs(input, graph, &panel, int(state.range(0)));
        if (!played.ok) {
            state.SkipWithError("graph not built, or frames missing");
            return;
        }
        state.SetIterationTime(played.graphCpu / input.Seconds());
    }
    Report(state, input, played);
}

void BM_EqualWorkCpuPerStreamSecond(benchmark::State& state, const char* stream)
{
    const Input input = Load(stream);
    if (!input.Usable()) {
        state.SkipWithError("test stream missing");
        return;
    }
    Played played;
    for (auto _ : state) {
        played = PlayEqualWork(input, kPanelCaps);
        if (!played.ok) {
            state.SkipWithError("the equal-work graph did not reach the end of the file");
            return;
        }
        state.SetIterationTime(played.graphCpu / input.Seconds());
    }
    Report(state, input, played);
}

void BM_SendDataToFirstFrame(benchmark::State& state, const char* stream, const char* graph)
{
    const Input input = Load(stream);
    if (!input.Usable()) {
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
    BENCHMARK_CAPTURE(BM_EqualWorkCpuPerStreamSecond, stream, #stream)                                 \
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
    for (const char* stream : {"mpeg2_mpa", "h264_aac", "h265_ac3"}) {
        const Input input = Load(stream);
        if (input.Usable())
            PlayEqualWork(input, kPanelCaps);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
