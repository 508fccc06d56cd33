// Building the playback graph for the codec pair of a graph name.
#include <gst/gst.h>

#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <optional>
#include <string_view>

#include "stream/playback/audio_gain.h"
#include "stream/playback/decoder_lookup.h"
#include "stream/playback/graph_internal.h"
#include "stream/playback/graph_name.h"
#include "stream/playback/graph_runtime.h"
#include "stream/playback/first_picture.h"
#include "stream/playback/graph_timing.h"
#include "stream/playback/pid_map_element.h"
#include "stream/playback/playback_graph.h"
#include "stream/usrc/plugin_choice.h"

namespace ondrel::stream {
namespace {

GstElement* MakeElement(const char* factory, const char* name)
{
    return gst_element_factory_make(factory, name);
}

// Adds element to the graph; on failure the element is released.
bool AddToGraph(GstElement* graph, GstElement* element)
{
    // On success the bin takes over the element's floating reference, so the callers here keep
    // plain pointers and release nothing.
    if (gst_bin_add(GST_BIN(graph), element))
        return true;
    gst_object_unref(gst_object_ref_sink(element));
    return false;
}

// Long name of the decoder the registry ranks highest for caps, as decodebin would choose it; empty
// when no decoder takes them or its plugin does not load. The parser's and decoder's plugins are loaded
// with the graph, so that the first bytes find them ready.
std::string BestDecoder(const char* capsText)
{
    // LoadDecoding alone would return true for caps that no decoder takes, so the lookup has to
    // succeed first.
    const std::optional<DecoderFound> found = FindDecoder(capsText);
    return found && LoadDecoding(capsText) ? found->longName : std::string();
}

// Only the exact value "none" turns the sound off. The audio branch is still built and decoded
// then, but ends in a fakesink.
bool AudioDisabled()
{
    const char* audio = std::getenv("ONDREL_AUDIO");
    return audio && std::strcmp(audio, "none") == 0;
}

// The steps of a build. Each failing step sets the error text (or shows its message itself) and ends
// the build.
class GraphBuild {
public:
    GraphBuild(TDirectShowGraph& graph, std::string& errorText) : graph_(graph), error_(errorText) {}

    // The order matters: both sinks must be in the graph before RenderVideo and RenderAudio link
    // to them, and the branches must be recorded in the runtime before the demultiplexer is
    // connected. A false result leaves a partly built graph for the caller to drop. A true result
    // may still come with an error text, because a failed registration and a failed size query do
    // not stop the build.
    bool Run(bool loadFromFile, bool saveToFile, bool addToRot, const std::string& graphFileName)
    {
        const GraphCodecs codecs = ParseGraphName(graphFileName);

        graph_.FGraphBuilder = gst_pipeline_new(nullptr);
        if (!graph_.FGraphBuilder)
            return Fail("Filter graph creation error.");
        // The new pipeline has a floating reference; sinking it makes it one that the graph object
        // owns.
        gst_object_ref_sink(graph_.FGraphBuilder);
        ConnectDecoderWatch(graph_.FGraphBuilder, graph_.FRuntime.get());

        // A failed registration only costs the debug entry: the build goes on, and its text is
        // shown at the end unless a later failure replaces it.
        if (addToRot && !detail::RegisterGraphInRot(graph_, graph_.FRotEntry)) {
            graph_.FRotEntry = -1;
            error_ = "Filter graph could not be added to the ROT.";
        }

        if (!AddVideoRenderer())
            return false;
        // The graph has no file form: none can be read or written.
        if (loadFromFile && std::filesystem::exists(graphFileName))
            return Fail(graphFileName + " file not loaded (missing/invalid/incorrect).");
        if (!AddFilters(codecs))
            return false;
        if (!FindInterfaces())
            return false;
        // AddFilters makes no pin for a codec of None and still succeeds, so an unrecognised name
        // is stopped here. For example, "decod AAC.grf" gives AAC audio but no video codec and
        // fails on the video pin, while "decod H264.grf" fails on the audio pin below.
        if (!graph_.FVideoPin)
            return Fail("Filter demultiplexer video pin not found.");
        if (!graph_.FAudioPin)
            return Fail("Filter demultiplexer audio pin not found.");
        if (!RenderVideo(codecs.video))
            return Fail("Impossible to render Video.");
        if (!RenderAudio(codecs.audio))
            return Fail("Impossible to render Audio.");
        // The runtime now holds the entry and exit of both branches, which are needed once the
        // demultiplexer's pads appear.
        ConnectDemuxer(graph_.FMpeg2DeMultiplexerFilter, graph_.FRuntime.get());
        SetUpGraphLatency(graph_.FGraphBuilder, graph_.FMpeg2DeMultiplexerFilter, graph_.FRuntime.get());
        HoldDrainUntilFirstPicture(graph_.FUniversalSourceFilter, graph_.FRuntime.get());
        GuardSinkTimestamps(graph_.FGraphBuilder, graph_.FVideoMixingRenderer);
        GuardSinkTimestamps(graph_.FGraphBuilder, graph_.FDirectsoundAudioRendererFilter);
        FitVideo(codecs.video);
        // A request to save ends the build as failed even though the graph is complete. The
        // message is shown directly and kept out of error_, which CreateDirectShowGraph shows by
        // itself.
        if (saveToFile) {
            detail::ShowMessage("impossible to save the graph.");
            return false;
        }
        return true;
    }

private:
    // Replaces any earlier text and returns false, so that a failing step can return the call
    // itself.
    bool Fail(const std::string& text)
    {
        error_ = text;
        return false;
    }

    bool AddVideoRenderer()
    {
        GstElement* renderer = MakeElement("appsink", "Video Mixing Renderer");
        if (!renderer)
            return Fail("Could not use the Video Mixing Renderer.");
        if (!AddToGraph(graph_.FGraphBuilder, renderer))
            return Fail("Could not add \"Video Mixing Renderer\" filter.");
        graph_.FVideoMixingRenderer = renderer;
        // With these caps the appsink accepts only the panel's format, which makes the
        // videoconvert in front of it do the conversion. With max-buffers 2 and drop set, a slow
        // reader loses the oldest queued picture instead of stalling the branch.
        GstCaps* caps = gst_caps_from_string(PanelVideoCaps());
        // A live graph: the sinks need no preroll, and one branch never holds the other up.
        g_object_set(renderer, "caps", caps, "sync", TRUE, "async", FALSE, "max-buffers", 2u, "drop", TRUE,
                     "emit-signals", FALSE, "enable-last-sample", FALSE, nullptr);
        gst_caps_unref(caps);
        ConnectVideoSink(renderer, graph_.FRuntime.get());
        ShowFirstPictureAtOnce(renderer, graph_.FRuntime.get());
        return true;
    }

    // Adds the source, audio sink, demultiplexer, PID map and branch entries, then links source,
    // PID map and demultiplexer. The demultiplexer is not linked to the entries here, because
    // tsdemux creates its output pads only once it has read the stream's tables.
    bool AddFilters(const GraphCodecs& codecs)
    {
        GstElement* source = MakeElement(usrc::kFactoryName, "Universal Source");
        if (!source)
            return Fail("Could not use the Universal Source filter.");
        if (!AddToGraph(graph_.FGraphBuilder, source))
            return Fail("Could not add \"Universal Source\" filter.");
        graph_.FUniversalSourceFilter = source;

        GstElement* audioRenderer = AudioDisabled() ? MakeElement("fakesink", "Default DirectSound Device")
                                                    : MakeElement("autoaudiosink", "Default DirectSound Device");
        if (!audioRenderer)
            return Fail("Could not use the AudioRenderer filter.");
        // autoaudiosink is a bin, so it is told to handle its children's asynchronous state
        // changes itself. fakesink does not follow the clock by default; sync makes it consume
        // sound at playing speed.
        if (GST_IS_BIN(audioRenderer))
            g_object_set(audioRenderer, "async-handling", TRUE, nullptr);
        else
            g_object_set(audioRenderer, "sync", TRUE, "async", FALSE, nullptr);
        if (!AddToGraph(graph_.FGraphBuilder, audioRenderer))
            return Fail("Could not add \"DirectSound Audio Renderer\" filter.");
        graph_.FDirectsoundAudioRendererFilter = audioRenderer;

        GstElement* demuxer = MakeElement("tsdemux", "MPEG-2 Demultiplexer");
        if (!demuxer)
            return Fail("Could not use the MPEG-2 Demultiplexer filter.");
        if (!AddToGraph(graph_.FGraphBuilder, demuxer))
            return Fail("Could not add \"MPEG-2 Demultiplexer\" filter.");
        graph_.FMpeg2DeMultiplexerFilter = demuxer;
        GstElement* pidMap = CreatePidMapElement("PID map");
        if (!pidMap || !AddToGraph(graph_.FGraphBuilder, pidMap))
            return Fail("Filter \"MPEG-2 Demultiplexer\" interface not found.");
        graph_.FMpeg2PidMap = pidMap;

        const CodecStream audio = AudioCodecStream(codecs.audio);
        // MakePin also stores the branch's decodebin in the runtime, through its reference
        // argument.
        if (codecs.audio != AudioCodec::None &&
            !(graph_.FAudioPin = MakePin("Audio", graph_.FRuntime->audioDecoding)))
            return Fail(audio.pinError);
        const CodecStream video = VideoCodecStream(codecs.video);
        if (codecs.video != VideoCodec::None &&
            !(graph_.FVideoPin = MakePin("Video", graph_.FRuntime->videoDecoding))) {
            // Shown at once and not put in error_, unlike the audio pin's text.
            detail::ShowMessage(video.pinError);
            return false;
        }
        // The PID map needs these to describe the streams in the tables it writes. For H264 with
        // AC3 it gets type 0x1B without descriptors and type 0x06 with the three descriptor bytes.
        PidMapElementSetStreamTypes(pidMap, video.streamType, video.descriptors, audio.streamType,
                                    audio.descriptors);
        graph_.FRuntime->videoEntry = graph_.FVideoPin;
        graph_.FRuntime->audioEntry = graph_.FAudioPin;

        GstPad* output = gst_element_get_static_pad(source, "src");
        GstPad* input = gst_element_get_static_pad(pidMap, "sink");
        // Worked out before the pads are released, to tell a missing pad from a refused link in
        // the error text. Each pad found carries a reference that must be given back on either
        // outcome.
        const bool found = output && input;
        const bool linked = found && gst_pad_link(output, input) == GST_PAD_LINK_OK &&
                            gst_element_link(pidMap, demuxer);
        if (output)
            gst_object_unref(output);
        if (input)
            gst_object_unref(input);
        if (!found)
            return Fail("Could not find correct pins Universal Source/MPEG-2 Demultiplexer.");
        if (!linked)
            return Fail("Could not connect pins Universal Source/MPEG-2 Demultiplexer.");
        return true;
    }

    // The entry of one stream's branch, which the demultiplexer's pad of that stream joins: a queue, so
    // that each branch decodes on its own thread and neither waits for the other, then a decodebin.
    GstElement* MakePin(const char* name, GstElement*& decoding)
    {
        GstElement* pin = MakeElement("queue", name);
        if (!pin || !AddToGraph(graph_.FGraphBuilder, pin))
            return nullptr;
        // The null name lets GStreamer generate one: both branches add a decodebin to the same
        // pipeline, where names must be unique.
        decoding = MakeElement("decodebin", nullptr);
        if (!decoding || !AddToGraph(graph_.FGraphBuilder, decoding) || !gst_element_link(pin, decoding))
            return nullptr;
        // A decodebin has no output pad until it knows the stream, so the branch stays open here;
        // RenderVideo and RenderAudio build the part that follows it.
        ConnectDecodeBranch(decoding, graph_.FRuntime.get());
        return pin;
    }

    bool FindInterfaces()
    {
        gpointer control = nullptr;
        // The pointer is used as this program's interface: only an element of the same interface version
        // gives it (the registry refuses others; this holds even for an element made some other way).
        if (!usrc::HasOwnInterface(graph_.FUniversalSourceFilter))
            return Fail("Filter \"Universal Source\" interface not found.");
        // Reading a property that the class does not have would only log a warning, so its
        // presence is checked first and control stays null without it.
        if (g_object_class_find_property(G_OBJECT_GET_CLASS(graph_.FUniversalSourceFilter), usrc::kInterfaceProperty))
            g_object_get(graph_.FUniversalSourceFilter, usrc::kInterfaceProperty, &control, nullptr);
        if (!control)
            return Fail("Filter \"Universal Source\" interface not found.");
        // A cast from an untyped pointer adjusts nothing, so the property must hold exactly an
        // IUSRCSet pointer, not one to a derived class with another layout.
        graph_.FUniversalSourceInterface = static_cast<usrc::IUSRCSet*>(control);
        return true;
    }

    // A decoder must exist for the stream (decodebin chooses it the same way once data comes), then the
    // pictures are converted for the panel.
    bool RenderVideo(VideoCodec codec)
    {
        const std::string decoder = BestDecoder(VideoCodecStream(codec).caps);
        if (decoder.empty())
            return false;
        GstElement* convert = MakeElement("videoconvert", nullptr);
        if (!convert || !AddToGraph(graph_.FGraphBuilder, convert) ||
            !gst_element_link(convert, graph_.FVideoMixingRenderer))
            return false;
        // The exit is recorded only once the converter is linked to the sink. The mutex guards
        // runtime fields that streaming threads also use, as PresentAtOnce does.
        std::lock_guard lock(graph_.FRuntime->mutex);
        graph_.FRuntime->videoExit = convert;
        graph_.FRuntime->videoDecoder = decoder;
        return true;
    }

    bool RenderAudio(AudioCodec codec)
    {
        const std::string decoder = BestDecoder(AudioCodecStream(codec).caps);
        if (decoder.empty())
            return false;
        GstElement* convert = MakeElement("audioconvert", nullptr);
        GstElement* resample = MakeElement("audioresample", nullptr);
        // Both elements are made before either is added, so on failure neither has a parent and
        // whichever exists must be released here. Sinking the floating reference first makes the
        // unref the one that frees it.
        if (!convert || !resample) {
            for (GstElement* element : {convert, resample})
                if (element)
                    gst_object_unref(gst_object_ref_sink(element));
            return false;
        }
        // The gain stage sets these to its two ends, giving the chain convert, resample, gainEntry
        // to gainExit, audio sink.
        GstElement* gainEntry = nullptr;
        GstElement* gainExit = nullptr;
        if (!AddToGraph(graph_.FGraphBuilder, convert) || !AddToGraph(graph_.FGraphBuilder, resample) ||
            !detail::AddAudioGainStage(graph_.FGraphBuilder, gainEntry, gainExit) ||
            !gst_element_link_many(convert, resample, gainEntry, nullptr) ||
            !gst_element_link(gainExit, graph_.FDirectsoundAudioRendererFilter))
            return false;
        ConnectAudioCounter(graph_.FDirectsoundAudioRendererFilter, graph_.FRuntime.get());
        std::lock_guard lock(graph_.FRuntime->mutex);
        graph_.FRuntime->audioExit = convert;
        graph_.FRuntime->audioDecoder = decoder;
        return true;
    }

    // Pictures go over the owner's whole client area; the size is the format's until pictures come.
    void FitVideo(VideoCodec codec)
    {
        const CodecStream video = VideoCodecStream(codec);
        {
            // The format size is stored even without an owner, and before the native size is asked
            // for. The block ends the lock before the calls below. H265 starts from 720x576, the
            // other two codecs from 16x16.
            std::lock_guard lock(graph_.FRuntime->mutex);
            graph_.FRuntime->formatSize = {video.formatWidth, video.formatHeight};
        }
        if (!graph_.FOwner)
            return;
        VideoSize native;
        // The size itself is not used, since the rectangle comes from the client area. A failure
        // leaves the position unset and a text to show, but the build still succeeds.
        if (!graph_.FRuntime->NativeVideoSize(native)) {
            error_ = "get native Videosize raté.";
            return;
        }
        const VideoSize client = graph_.FOwner->ClientSize();
        graph_.FRuntime->SetVideoPosition({0, 0, client.width, client.height});
    }

    TDirectShowGraph& graph_;
    std::string& error_;
};

} // namespace

bool CreateDirectShowGraph(VideoPanel* owner, bool loadFromFile, bool saveToFile, std::string& errorText,
                           bool addToRot, const std::string& graphFileName)
{
    // The old graph goes first, so after a failed build there is no graph at all rather than the
    // previous one.
    FreeDirectShowGraph();
    errorText.clear();
    bool built = false;
    try {
        auto graph = std::make_unique<TDirectShowGraph>(owner);
        std::string initError;
        if (!InitPlayback({}, &initError)) {
            errorText = "Filter graph creation error.";
        } else if (GraphBuild(*graph, errorText).Run(loadFromFile, saveToFile, addToRot, graphFileName)) {
            // Only a complete graph is published. Otherwise the unique_ptr destroys the partial
            // one on leaving the try block, before the error text is shown.
            detail::PublishGraph(std::move(graph));
            built = true;
        }
    } catch (const std::exception&) {
        // Reached for instance when std::filesystem::exists throws on a path it cannot query.
        // Freeing again also covers an exception raised during publishing.
        FreeDirectShowGraph();
        detail::ShowMessage("DirectShow Start error --> verify your video.grf file");
        return false;
    }
    // Tests the text and not built, so a graph that runs but could not be registered still gets
    // its message.
    if (!errorText.empty())
        detail::ShowMessage(errorText);
    return built;
}

} // namespace ondrel::stream
