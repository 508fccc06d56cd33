// The playback graph fed with the committed test streams, as the stream reader feeds it.
#include "stream/playback/decoder_lookup.h"
#include "stream/playback/graph_name.h"
#include "stream/playback/graph_timing.h"
#include "stream/playback/playback_graph.h"

#include <gst/base/gstbasesink.h>
#include <gst/gst.h>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "hardware/clock.h"
#include "stream/playback/ts_feed.h"

using namespace ondrel::stream;
using namespace ondrel::testing;

namespace {

// The streams of tests/data are 320 x 240 pictures.
constexpr int kPictureWidth = 320;
constexpr int kPictureHeight = 240;

class TestPanel final : public VideoPanel {
public:
    VideoSize ClientSize() const override { return {640, 360}; }
    void PresentFrame(const VideoFrameView& frame, const VideoRect& destination) override
    {
        std::lock_guard lock(mutex_);
        ++frames_;
        width_ = frame.width;
        height_ = frame.height;
        destination_ = destination;
    }
    int Frames() const
    {
        std::lock_guard lock(mutex_);
        return frames_;
    }
    VideoSize LastSize() const
    {
        std::lock_guard lock(mutex_);
        return {width_, height_};
    }
    VideoRect LastDestination() const
    {
        std::lock_guard lock(mutex_);
        return destination_;
    }

private:
    mutable std::mutex mutex_;
    int frames_ = 0;
    int width_ = 0;
    int height_ = 0;
    VideoRect destination_;
};

class PlaybackGraphTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(InitPlayback({}, nullptr));
        SetGraphMessageSink([this](const std::string& text) {
            std::lock_guard lock(mutex_);
            messages_.push_back(text);
        });
    }
    void TearDown() override
    {
        FreeDirectShowGraph();
        SetGraphMessageSink(nullptr);
    }

    std::vector<std::string> Messages()
    {
        std::lock_guard lock(mutex_);
        return messages_;
    }

    bool Build(const std::string& name, std::string& error)
    {
        return CreateDirectShowGraph(&panel_, false, false, error, true, name);
    }

    std::vector<std::string> FilterNames()
    {
        std::vector<std::string> names;
        for (int i = 0; i < 9; ++i) {
            std::string name;
            GetGraphFilterName(i, name);
            if (name.empty())
                break;
            names.push_back(name);
        }
        return names;
    }

    // The decoder names the way the main window picks them: the names that are not the fixed ones.
    std::vector<std::string> DecoderNames()
    {
        std::vector<std::string> decoders;
        for (const std::string& name : FilterNames())
            if (name != "Default DirectSound Device" && name != "Video Mixing Renderer" &&
                name != "MPEG-2 Demultiplexer" && name != "Universal Source")
                decoders.push_back(name);
        return decoders;
    }

    TestPanel panel_;
    std::mutex mutex_;
    std::vector<std::string> messages_;
};

bool HasGraph()
{
    std::lock_guard lock(GraphLock);
    return PlaybackGraph != nullptr;
}

std::string Lower(std::string text)
{
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

struct CodecPair {
    const char* stream;
    const char* graph;
    const char* videoDecoderHint;  // part of the chosen decoder's name, lower case
    const char* audioDecoderHint;
};

// Counters gained since `before`.
PlaybackCounters Since(const PlaybackCounters& before)
{
    PlaybackCounters now = GetPlaybackCounters();
    now.videoFrames -= before.videoFrames;
    now.audioBuffers -= before.audioBuffers;
    return now;
}

void PrintTo(const CodecPair& pair, std::ostream* out)
{
    *out << pair.stream << " as " << pair.graph;
}

class CodecPairs : public PlaybackGraphTest, public ::testing::WithParamInterface<CodecPair> {};

} // namespace

TEST_P(CodecPairs, FeedingTheStreamGivesPicturesOfItsSizeAndSound)
{
    const CodecPair pair = GetParam();
    const std::vector<uint8_t> stream = ReadTestStream(std::string(pair.stream) + ".ts");
    const std::vector<Programme> programmes = ReadProgrammes(pair.stream);
    ASSERT_FALSE(stream.empty());
    ASSERT_EQ(programmes.size(), 1u);

    std::string error;
    ASSERT_TRUE(Build(pair.graph, error)) << error;
    EXPECT_EQ(error, "");
    EXPECT_EQ(FilterNames().size(), 6u);
    Mpeg2DemultiplexerSetNewPids(programmes[0].VideoPid(), programmes[0].AudioPid());

    // Every picture and sound frame comes out, the last ones too once the stream has stopped; the same
    // stream fed again into the drained graph plays whole again.
    const FrameCounts all = StreamFrameCounts(pair.stream);
    ASSERT_GT(all.pictures, 0u);
    for (int blocks : {10, 3}) {
        const PlaybackCounters before = GetPlaybackCounters();
        StreamFeeder feeder(stream, blocks, StreamByteRate(stream));
        feeder.Start();
        EXPECT_TRUE(WaitFor(
            [&] {
                const PlaybackCounters c = Since(before);
                return c.videoFrames >= all.pictures && c.audioBuffers >= all.soundFrames;
            },
            10000))
            << blocks << " blocks a batch: " << Since(before).videoFrames << " pictures, "
            << Since(before).audioBuffers << " sound frames";
        feeder.Stop();
        EXPECT_EQ(Since(before).videoFrames, all.pictures);
        EXPECT_EQ(Since(before).audioBuffers, all.soundFrames);
        EXPECT_EQ(GetPlaybackCounters().source.bytesDropped, 0u);
        EXPECT_TRUE(feeder.Messages().empty());
    }

    EXPECT_EQ(panel_.LastSize().width, kPictureWidth);
    EXPECT_EQ(panel_.LastSize().height, kPictureHeight);
    EXPECT_EQ(panel_.LastDestination(), (VideoRect{0, 0, 640, 360}));
    int width = 0;
    int height = 0;
    ResizeVideo(width, height, true);
    EXPECT_EQ(width, kPictureWidth);
    EXPECT_EQ(height, kPictureHeight);
    const std::optional<VideoFrame> snapshot = GetVideoSnapshot();
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(snapshot->width, kPictureWidth);
    EXPECT_EQ(snapshot->pixels.size(), size_t(kPictureWidth) * kPictureHeight * 4);

    // The decoders decodebin chose are reported: audio first, then video.
    const std::vector<std::string> decoders = DecoderNames();
    ASSERT_EQ(decoders.size(), 2u);
    EXPECT_NE(Lower(decoders[0]).find(pair.audioDecoderHint), std::string::npos) << decoders[0];
    EXPECT_NE(Lower(decoders[1]).find(pair.videoDecoderHint), std::string::npos) << decoders[1];
    EXPECT_TRUE(Messages().empty());
}

INSTANTIATE_TEST_SUITE_P(Streams, CodecPairs,
                         ::testing::Values(CodecPair{"mpeg2_mpa", "decod Mpeg2MPA.grf", "mpeg-2", "mp"},
                                           CodecPair{"h264_aac", "decod H264AAC.grf", "h.264", "aac"},
                                           CodecPair{"h265_ac3", "decod H265AC3.grf", "hevc", "ac-3"}),
                         [](const auto& test) { return std::string(test.param.stream); });

TEST_F(PlaybackGraphTest, APidChangeMovesPlaybackToTheOtherProgramme)
{
    const std::vector<uint8_t> stream = ReadTestStream("two_programmes.ts");
    const std::vector<Programme> programmes = ReadProgrammes("two_programmes");
    ASSERT_EQ(programmes.size(), 2u);
    const Programme* mpeg2 = nullptr;
    const Programme* other = nullptr;
    for (const Programme& p : programmes)
        (p.streams.front().codec == "mpeg2video" ? mpeg2 : other) = &p;
    ASSERT_TRUE(mpeg2 && other);

    // An MPEG-2 graph on the H.264 programme shows nothing; moved to the MPEG-2 programme it plays.
    std::string error;
    ASSERT_TRUE(Build("decod Mpeg2MPA.grf", error)) << error;
    Mpeg2DemultiplexerSetNewPids(other->VideoPid(), other->AudioPid());
    StreamFeeder feeder(stream, 10, StreamByteRate(stream));
    feeder.SetLoop(true);
    feeder.Start();
    EXPECT_FALSE(WaitFor([] { return GetPlaybackCounters().videoFrames > 0; }, 1500));
    EXPECT_EQ(GetPlaybackCounters().audioBuffers, 0u);

    Mpeg2DemultiplexerSetNewPids(mpeg2->VideoPid(), mpeg2->AudioPid());
    EXPECT_TRUE(WaitFor(
        [] {
            const PlaybackCounters c = GetPlaybackCounters();
            return c.videoFrames >= 5 && c.audioBuffers >= 5;
        },
        8000));
    feeder.Stop();
    EXPECT_EQ(panel_.LastSize().width, kPictureWidth);
    EXPECT_TRUE(feeder.Messages().empty());
}

TEST_F(PlaybackGraphTest, AWrongCodecPairGivesNoPictureAndKeepsRunning)
{
    const std::vector<uint8_t> stream = ReadTestStream("mpeg2_mpa.ts");
    const std::vector<Programme> programmes = ReadProgrammes("mpeg2_mpa");
    ASSERT_EQ(programmes.size(), 1u);
    for (const char* graph : {"decod H264AAC.grf", "decod H265AC3.grf"}) {
        std::string error;
        ASSERT_TRUE(Build(graph, error)) << error;
        Mpeg2DemultiplexerSetNewPids(programmes[0].VideoPid(), programmes[0].AudioPid());
        StreamFeeder feeder(stream, 10, 0);  // as fast as it goes: the whole stream at once
        feeder.Start();
        EXPECT_TRUE(WaitFor([&] { return feeder.Finished(); }, 10000));
        EXPECT_FALSE(WaitFor([] { return GetPlaybackCounters().videoFrames > 0; }, 1000)) << graph;
        EXPECT_TRUE(feeder.Messages().empty()) << graph;
        EXPECT_EQ(feeder.StopAnswers(), 0u) << graph;
        EXPECT_TRUE(HasGraph());
    }
    EXPECT_EQ(panel_.Frames(), 0);
}

TEST_F(PlaybackGraphTest, BuildFailuresNameTheirCauseAndLeaveNoGraph)
{
    struct Case {
        const char* name;
        const char* error;
    };
    const Case cases[] = {
        {"decod H266AAC.grf", "Filter demultiplexer video pin not found."},
        {"decod H264MP3.grf", "Filter demultiplexer audio pin not found."},
        {"decod .grf", "Filter demultiplexer video pin not found."},
    };
    for (const Case& c : cases) {
        std::string error = "stale";
        EXPECT_FALSE(Build(c.name, error)) << c.name;
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(PlaybackGraph, nullptr);
        std::string name;
        GetGraphFilterName(0, name);
        EXPECT_EQ(name, "");
    }
    EXPECT_EQ(Messages(), (std::vector<std::string>{cases[0].error, cases[1].error, cases[2].error}));

    // A failed build does not stand in the way of the next one.
    std::string error;
    EXPECT_TRUE(Build("decod mpeg2mpa.grf", error));
    EXPECT_EQ(error, "");
}

TEST_F(PlaybackGraphTest, GraphFilesCanNeitherBeLoadedNorSaved)
{
    const std::string existing = std::string(std::getenv("ONDREL_TEST_DATA")) + "/mpeg2_mpa.ts";
    std::string error;
    EXPECT_FALSE(CreateDirectShowGraph(&panel_, true, false, error, true, existing));
    EXPECT_EQ(error, existing + " file not loaded (missing/invalid/incorrect).");
    EXPECT_FALSE(CreateDirectShowGraph(&panel_, false, true, error, true, "decod H264AAC.grf"));
    EXPECT_EQ(error, "");
    EXPECT_EQ(Messages().back(), "impossible to save the graph.");
    EXPECT_EQ(PlaybackGraph, nullptr);
    // Loading a file that does not exist builds the graph as usual.
    EXPECT_TRUE(CreateDirectShowGraph(&panel_, true, false, error, true, "decod H264AAC.grf"));
}

TEST_F(PlaybackGraphTest, AMissingSourceElementFailsTheBuild)
{
    GstRegistry* registry = gst_registry_get();
    GstPluginFeature* feature = gst_registry_lookup_feature(registry, "usrcsrc");
    ASSERT_NE(feature, nullptr);
    gst_registry_remove_feature(registry, feature);
    std::string error;
    const bool built = Build("decod H264AAC.grf", error);
    gst_registry_add_feature(registry, feature);  // takes the reference back
    EXPECT_FALSE(built);
    EXPECT_EQ(error, "Could not use the Universal Source filter.");
    EXPECT_TRUE(Build("decod H264AAC.grf", error));
}

TEST_F(PlaybackGraphTest, TheFilterListEndsAfterItsSixFilters)
{
    std::string error;
    ASSERT_TRUE(Build("decod H264AAC.grf", error));
    const std::vector<std::string> names = FilterNames();
    ASSERT_EQ(names.size(), 6u);
    EXPECT_EQ(names[2], "MPEG-2 Demultiplexer");
    EXPECT_EQ(names[3], "Default DirectSound Device");
    EXPECT_EQ(names[4], "Universal Source");
    EXPECT_EQ(names[5], "Video Mixing Renderer");
    std::string name = "x";
    GetGraphFilterName(8, name);
    EXPECT_EQ(name, "");
    GetGraphFilterName(-1, name);
    EXPECT_EQ(name, "");
}

TEST_F(PlaybackGraphTest, BeforeThePictureTheFormatSizeIsReported)
{
    std::string error;
    int width = 0;
    int height = 0;
    ResizeVideo(width, height, true);  // no graph: nothing happens
    EXPECT_EQ(width, 0);
    ASSERT_TRUE(Build("decod H265AC3.grf", error));
    ResizeVideo(width, height, true);
    EXPECT_EQ(width, 720);
    EXPECT_EQ(height, 576);
    EXPECT_FALSE(GetVideoSnapshot());
}

// The decoders' plugins come with the graph, not with the stream's first bytes (the libav plugin alone
// takes hundreds of milliseconds to load, which the first picture would wait for).
TEST_F(PlaybackGraphTest, BuildingLoadsTheDecodersOfItsCodecPair)
{
    const auto loaded = [](const char* caps) {
        const std::optional<DecoderFound> decoder = FindDecoder(caps);
        if (!decoder)
            return false;
        GstElementFactory* factory = gst_element_factory_find(decoder->factory.c_str());
        GstPlugin* plugin = factory ? gst_plugin_feature_get_plugin(GST_PLUGIN_FEATURE(factory)) : nullptr;
        const bool is = plugin && gst_plugin_is_loaded(plugin);
        if (plugin)
            gst_object_unref(plugin);
        if (factory)
            gst_object_unref(factory);
        return is;
    };
    const char* video = VideoCodecStream(VideoCodec::H264).caps;
    const char* audio = AudioCodecStream(AudioCodec::Aac).caps;
    // A plugin stays loaded for the rest of the process: after an earlier test of this program built such
    // a graph there is nothing left to show (ctest runs each test in a process of its own).
    const bool videoBefore = loaded(video);
    const bool audioBefore = loaded(audio);
    if (videoBefore && audioBefore)
        GTEST_SKIP() << "an earlier test of this process loaded both decoders";
    std::string error;
    ASSERT_TRUE(Build("decod H264AAC.grf", error));
    if (!videoBefore) {
        EXPECT_TRUE(loaded(video));
    }
    if (!audioBefore) {
        EXPECT_TRUE(loaded(audio));
    }
}

// A running graph has settled once everything but its decoders is running: they finish their state change
// only with decoded data, which a stream of the other codec (or none yet) never gives them.
TEST_F(PlaybackGraphTest, ARunningGraphSettlesBeforeAnyDataIsDecoded)
{
    std::string error;
    EXPECT_TRUE(AwaitGraphSettled(0).happened) << "no graph";
    ASSERT_TRUE(Build("decod Mpeg2MPA.grf", error));
    EXPECT_TRUE(AwaitGraphSettled(0).happened) << "never run";
    Mpeg2DemultiplexerSetNewPids(256, 257);
    EXPECT_TRUE(AwaitGraphSettled(5'000'000).happened);
}

TEST_F(PlaybackGraphTest, OperationsWithoutAGraphSaySo)
{
    Mpeg2DemultiplexerSetNewPids(0x100, 0x101);
    EXPECT_EQ(Messages(), std::vector<std::string>{"SetNewPids \"No Graph\""});
    EXPECT_FALSE(GetVideoSnapshot());

    std::lock_guard lock(GraphLock);
    const uint8_t block[1316] = {0x47};
    SourceCallResult first = UniversalSourceSendData(block, 1316);
    EXPECT_FALSE(first.ok);
    EXPECT_TRUE(first.stopFeeding);
    EXPECT_EQ(first.message, "UniversalSourceSendData \"No Graph\"");
    // Said once: later hand-overs only learn that feeding has stopped.
    SourceCallResult later = UniversalSourceSetBuffer(13160);
    EXPECT_TRUE(later.stopFeeding);
    EXPECT_EQ(later.message, "");
}

// A failing hand-over releases the graph with one message; later ones stop quietly until a rebuild.
TEST_F(PlaybackGraphTest, AFailedSendDataReleasesTheGraphWithOneMessage)
{
    std::string error;
    ASSERT_TRUE(Build("decod Mpeg2MPA.grf", error));
    Mpeg2DemultiplexerSetNewPids(0x100, 0x101);
    GstElement* pipeline = GST_ELEMENT(gst_object_ref(PlaybackGraph->FGraphBuilder));
    // Cut the source off from the rest of the graph: its next push fails for good.
    GstPad* output = gst_element_get_static_pad(PlaybackGraph->FUniversalSourceFilter, "src");
    GstPad* peer = gst_pad_get_peer(output);
    ASSERT_TRUE(gst_pad_unlink(output, peer));
    gst_object_unref(peer);
    gst_object_unref(output);

    StreamFeeder feeder(ReadTestStream("mpeg2_mpa.ts"), 10, 0);
    feeder.SetLoop(true);
    feeder.Start();
    EXPECT_TRUE(WaitFor([] { return !HasGraph(); }, 5000));
    EXPECT_TRUE(WaitFor([&] { return feeder.StopAnswers() > 20; }, 5000));
    feeder.Stop();
    EXPECT_EQ(feeder.Messages(), std::vector<std::string>{"UniversalSourceSendData stop"});
    EXPECT_EQ(feeder.Releases(), 1u);

    // The feeding thread only took the graph out of use: it is stopped here, on the main thread.
    GstState state = GST_STATE_VOID_PENDING;
    gst_element_get_state(pipeline, &state, nullptr, 0);
    EXPECT_NE(state, GST_STATE_NULL);
    FreeStoppedGraph();
    gst_element_get_state(pipeline, &state, nullptr, 0);
    EXPECT_EQ(state, GST_STATE_NULL);
    gst_object_unref(pipeline);

    // Rebuilt, the graph takes the stream again.
    ASSERT_TRUE(Build("decod Mpeg2MPA.grf", error));
    Mpeg2DemultiplexerSetNewPids(0x100, 0x101);
    std::lock_guard lock(GraphLock);
    const uint8_t block[1316] = {0x47};
    EXPECT_TRUE(UniversalSourceSendData(block, 1316).ok);
}

TEST_F(PlaybackGraphTest, AFailedSetBufferReleasesTheGraph)
{
    std::string error;
    ASSERT_TRUE(Build("decod Mpeg2MPA.grf", error));
    std::lock_guard lock(GraphLock);
    EXPECT_TRUE(UniversalSourceSetBuffer(13160).ok);
    const SourceCallResult result = UniversalSourceSetBuffer(0);
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.stopFeeding);
    EXPECT_EQ(result.message, "UniversalSource Buffer issue => stop");
    EXPECT_EQ(PlaybackGraph, nullptr);
}

// The stream reader keeps handing over while the main thread rebuilds, remaps and frees the graph.
TEST_F(PlaybackGraphTest, ReleaseDuringFeedingIsSafe)
{
    const std::vector<uint8_t> stream = ReadTestStream("h264_aac.ts");
    StreamFeeder feeder(stream, 2, 0);
    feeder.SetLoop(true);
    feeder.Start();
    for (int round = 0; round < 6; ++round) {
        std::string error;
        ASSERT_TRUE(Build(round % 2 ? "decod H264AAC.grf" : "decod Mpeg2MPA.grf", error)) << error;
        Mpeg2DemultiplexerSetNewPids(0x201, 0x202);
        ondrel::currentClock().sleepMicros(100'000);
        int width = 0;
        int height = 0;
        ResizeVideo(width, height, true);
        GetVideoSnapshot();
        Mpeg2DemultiplexerSetNewPids(0x201, 0x202);
        FreeDirectShowGraph();
    }
    feeder.Stop();
    EXPECT_GT(feeder.BytesSent(), 0u);
    // Each absence of the graph (before the first build, after each release) is announced at most once.
    EXPECT_LE(feeder.Messages().size(), 7u);
    for (const std::string& message : feeder.Messages())
        EXPECT_EQ(message, "UniversalSourceSendData \"No Graph\"");
}

// The sinks know the graph's whole latency before the first picture reaches them, so the pictures after
// the first are shown on one schedule from the start; that latency is what the demultiplexer and the
// decoders need.
TEST_F(PlaybackGraphTest, TheFirstPictureIsScheduledWithTheGraphsFullLatency)
{
    const std::vector<uint8_t> stream = ReadTestStream("h264_aac.ts");
    const std::vector<Programme> programmes = ReadProgrammes("h264_aac");
    std::string error;
    ASSERT_TRUE(Build("decod H264AAC.grf", error)) << error;
    std::atomic<int64_t> atFirstPicture{-1};
    GstElement* sink = PlaybackGraph->FVideoMixingRenderer;
    GstPad* pad = gst_element_get_static_pad(sink, "sink");
    gst_pad_add_probe(
        pad, GST_PAD_PROBE_TYPE_BUFFER,
        [](GstPad* probed, GstPadProbeInfo*, gpointer data) {
            GstElement* owner = gst_pad_get_parent_element(probed);
            static_cast<std::atomic<int64_t>*>(data)->store(int64_t(gst_base_sink_get_latency(GST_BASE_SINK(owner))));
            gst_object_unref(owner);
            return GST_PAD_PROBE_REMOVE;
        },
        &atFirstPicture, nullptr);
    gst_object_unref(pad);
    Mpeg2DemultiplexerSetNewPids(programmes[0].VideoPid(), programmes[0].AudioPid());
    StreamFeeder feeder(stream, 10, StreamByteRate(stream));
    feeder.Start();
    ASSERT_TRUE(WaitFor(
        [] { return GetPlaybackCounters().videoFrames >= StreamFrameCounts("h264_aac").pictures - kFramesHeldBack; },
        10000));
    feeder.Stop();
    const int64_t latency = int64_t(gst_base_sink_get_latency(GST_BASE_SINK(sink)));
    // The demultiplexer's and the decoders' parts at least, and no second's worth on top.
    EXPECT_GE(latency, int64_t(kDemuxerLatencyMs * GST_MSECOND + kDecodeLatencyAllowance));
    EXPECT_LT(latency, 500 * int64_t(GST_MSECOND)) << latency;
    EXPECT_EQ(atFirstPicture.load(), latency);
}

// A PES header whose timestamp was damaged in transmission (12 s ahead) neither stalls the picture nor
// makes the source drop the stream: every picture and sound frame comes.
TEST_F(PlaybackGraphTest, ADamagedTimestampDoesNotStallPlayback)
{
    const std::vector<Programme> programmes = ReadProgrammes("mpeg2_mpa");
    struct Damage {
        const char* what;
        int pid;
        int pes; // of the stream's 75 picture and 9 sound PES
    };
    for (const Damage& damage : {Damage{"a picture", programmes[0].VideoPid(), 20},
                                 Damage{"a sound PES", programmes[0].AudioPid(), 4}}) {
        SCOPED_TRACE(damage.what);
        std::vector<uint8_t> stream = ReadTestStream("mpeg2_mpa.ts");
        ASSERT_TRUE(ShiftPesTimestamps(stream, damage.pid, damage.pes, 12.0));
        std::string error;
        ASSERT_TRUE(Build("decod Mpeg2MPA.grf", error)) << error;
        Mpeg2DemultiplexerSetNewPids(programmes[0].VideoPid(), programmes[0].AudioPid());
        StreamFeeder feeder(stream, 10, StreamByteRate(stream));
        feeder.Start();
        // The stream lasts 3 s; a stalled sink would hold everything up for 12.
        const FrameCounts all = StreamFrameCounts("mpeg2_mpa");
        EXPECT_TRUE(WaitFor(
            [&] {
                const PlaybackCounters c = GetPlaybackCounters();
                return c.videoFrames >= all.pictures - kFramesHeldBack &&
                       c.audioBuffers >= all.soundFrames - kFramesHeldBack;
            },
            8000))
            << GetPlaybackCounters().videoFrames << " pictures, " << GetPlaybackCounters().audioBuffers
            << " sound frames";
        feeder.Stop();
        EXPECT_EQ(GetPlaybackCounters().source.bytesDropped, 0u);
        FreeDirectShowGraph();
    }
}

namespace {

std::vector<uint8_t> Slice(const std::vector<uint8_t>& stream, size_t from, size_t to)
{
    return {stream.begin() + std::ptrdiff_t(from), stream.begin() + std::ptrdiff_t(std::min(to, stream.size()))};
}

// Plays the main thread while it waits: answers the decoding's errors as the window's timer does, and
// keeps the lines it would log.
class MainThreadRole {
public:
    bool WaitFor(const std::function<bool()>& condition, int timeoutMs)
    {
        return ::ondrel::testing::WaitFor(
            [&] {
                if (std::optional<std::string> line = AnswerDecodingErrors(ondrel::currentClock().nowMicros()))
                    logged.push_back(*line);
                return condition();
            },
            timeoutMs);
    }
    // Feeds `part` at `rate` (0: at once) and waits until it has all been handed over.
    void FeedWhole(const std::vector<uint8_t>& part, double rate)
    {
        StreamFeeder feeder(part, 2, rate);
        feeder.Start();
        ASSERT_TRUE(WaitFor([&] { return feeder.Finished(); }, 60000)) << "the feeder hung";
        feeder.Stop();
        EXPECT_TRUE(feeder.Messages().empty());
    }

    std::vector<std::string> logged;
};

struct LateKeyFrameCase {
    const char* what;
    int lostPictures;  // the channel's ring overflowed: the stream resumes this many pictures later
    int burstBlocks;   // what the ring held comes at once when the stream resumes
};

void PrintTo(const LateKeyFrameCase& c, std::ostream* out) { *out << c.what; }

class LateKeyFrame : public PlaybackGraphTest, public ::testing::WithParamInterface<LateKeyFrameCase> {};

} // namespace

// A stream that stops for longer than the source's idle limit (2 s) before the first key frame has reached
// the video decoder (a fade, an outage, the reader held up until channel B's ring overflowed) shows
// pictures from the next key frame on, on the same graph, without a restart of its decoding.
TEST_P(LateKeyFrame, PicturesComeAtTheNextKeyFrameAfterAPause)
{
    const LateKeyFrameCase c = GetParam();
    const std::vector<uint8_t> stream = ReadTestStream("late_key.ts");
    const std::vector<Programme> programmes = ReadProgrammes("late_key");
    ASSERT_EQ(programmes.size(), 1u);
    const int videoPid = programmes[0].VideoPid();
    const double rate = StreamByteRate(stream);
    // Key frames begin the 1st and the 76th picture (3 s apart); the feeding begins after the first.
    const size_t start = PesBlockOffset(stream, videoPid, 10);
    const size_t pause = PesBlockOffset(stream, videoPid, 40);
    const size_t resume = PesBlockOffset(stream, videoPid, 40 + c.lostPictures);
    const size_t burstEnd = resume + size_t(c.burstBlocks) * kBlockSize;
    const size_t keyFrame = PesBlockOffset(stream, videoPid, 75);
    ASSERT_LT(burstEnd, keyFrame);
    ASSERT_LT(keyFrame, stream.size());

    std::string error;
    ASSERT_TRUE(Build("decod H264AAC.grf", error)) << error;
    Mpeg2DemultiplexerSetNewPids(videoPid, programmes[0].AudioPid());
    GstElement* const pipeline = PlaybackGraph->FGraphBuilder;
    MainThreadRole main;
    main.FeedWhole(Slice(stream, start, pause), rate);
    // The pause, twice the source's idle limit, while the main thread goes on.
    main.WaitFor([] { return false; }, int(2 * ondrel::usrc::kDrainAfterIdleMicros / 1000));
    EXPECT_EQ(GetPlaybackCounters().videoFrames, 0u);
    if (c.burstBlocks > 0)
        main.FeedWhole(Slice(stream, resume, burstEnd), 0);
    StreamFeeder rest(Slice(stream, burstEnd, stream.size()), 2, rate);
    rest.Start();
    EXPECT_TRUE(main.WaitFor([] { return GetPlaybackCounters().videoFrames > 0; }, 30000))
        << "hung: no picture after the key frame";
    rest.Stop();
    EXPECT_TRUE(rest.Messages().empty());
    {
        std::lock_guard lock(GraphLock);
        ASSERT_TRUE(PlaybackGraph);
        EXPECT_EQ(PlaybackGraph->FGraphBuilder, pipeline) << "the graph was rebuilt";
    }
    // The source did not end the stream before its first picture, so the decoding never failed; were it to
    // fail, one restart would answer it.
    EXPECT_EQ(GetPlaybackCounters().decodingRestarts, 0u);
    EXPECT_TRUE(main.logged.empty()) << main.logged.front();
    EXPECT_TRUE(Messages().empty());
}

INSTANTIATE_TEST_SUITE_P(Pauses, LateKeyFrame,
                         ::testing::Values(LateKeyFrameCase{"a pause", 0, 0},
                                           LateKeyFrameCase{"the ring overflows", 12, 10}),
                         [](const auto& test) { return test.param.lostPictures == 0 ? "Pause" : "RingOverflow"; });

namespace {

// Posts an error on the graph's bus from `source`, as an element that gives up does.
void PostError(GstElement* source, const char* text)
{
    GError* failure = g_error_new_literal(GST_STREAM_ERROR, GST_STREAM_ERROR_DECODE, text);
    gst_element_post_message(source, gst_message_new_error(GST_OBJECT(source), failure, nullptr));
    g_error_free(failure);
}

} // namespace

// An error of the decoding is said once and answered by one restart of the graph on its PIDs, after which
// pictures come again; the same error coming back at once is neither said nor answered again until the
// restart interval has passed. Errors of other elements are not the decoding's.
TEST_F(PlaybackGraphTest, AnErrorOfTheDecodingRestartsItOnceAndIsSaidOnce)
{
    const std::vector<uint8_t> stream = ReadTestStream("h264_aac.ts");
    const std::vector<Programme> programmes = ReadProgrammes("h264_aac");
    std::string error;
    ASSERT_TRUE(Build("decod H264AAC.grf", error)) << error;
    EXPECT_EQ(AnswerDecodingErrors(0), std::nullopt) << "never run";
    Mpeg2DemultiplexerSetNewPids(programmes[0].VideoPid(), programmes[0].AudioPid());
    GstElement* videoDecoding = nullptr;
    GstElement* sink = nullptr;
    {
        std::lock_guard lock(GraphLock);
        videoDecoding = GST_ELEMENT(gst_object_ref(PlaybackGraph->FRuntime->videoDecoding));
        sink = GST_ELEMENT(gst_object_ref(PlaybackGraph->FVideoMixingRenderer));
    }
    {
        StreamFeeder feeder(stream, 10, StreamByteRate(stream));
        feeder.Start();
        ASSERT_TRUE(WaitFor([] { return GetPlaybackCounters().videoFrames > 0; }, 30000)) << "hung: no picture";
        feeder.Stop();
    }
    // The stream stays away until the answers below are given: no picture ends the episode meanwhile.

    // Not the decoding's: nothing is done.
    PostError(sink, "not a decoding error");
    EXPECT_EQ(AnswerDecodingErrors(1'000'000), std::nullopt);
    EXPECT_EQ(GetPlaybackCounters().decodingRestarts, 0u);

    // The time of each answer is given: the restart interval is on the program's clock.
    int64_t now = 2'000'000;
    PostError(videoDecoding, "first");
    PostError(videoDecoding, "again");
    const std::optional<std::string> said = AnswerDecodingErrors(now);
    ASSERT_TRUE(said);
    EXPECT_NE(said->find("first"), std::string::npos) << *said;
    EXPECT_EQ(GetPlaybackCounters().decodingRestarts, 1u);
    PostError(videoDecoding, "back at once");
    now += kDecodingRestartIntervalMicros / 2;
    EXPECT_EQ(AnswerDecodingErrors(now), std::nullopt);
    EXPECT_EQ(GetPlaybackCounters().decodingRestarts, 1u);

    // Pictures come again after the restart: the episode ends, the owed restart is dropped, and a later
    // error is a new episode, said again.
    const uint64_t before = GetPlaybackCounters().videoFrames;
    StreamFeeder feeder(stream, 10, StreamByteRate(stream));
    feeder.SetLoop(true);
    feeder.Start();
    EXPECT_TRUE(WaitFor([&] { return GetPlaybackCounters().videoFrames > before; }, 30000))
        << "hung: no picture after the restart";
    EXPECT_EQ(AnswerDecodingErrors(now + kDecodingRestartIntervalMicros), std::nullopt);
    EXPECT_EQ(GetPlaybackCounters().decodingRestarts, 1u);
    PostError(videoDecoding, "later");
    EXPECT_TRUE(AnswerDecodingErrors(now + kDecodingRestartIntervalMicros + 1));
    EXPECT_EQ(GetPlaybackCounters().decodingRestarts, 2u);
    feeder.Stop();
    EXPECT_TRUE(feeder.Messages().empty());
    gst_object_unref(videoDecoding);
    gst_object_unref(sink);
}
