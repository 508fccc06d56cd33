#include "stream/playback/playback_graph.h"

#include <gst/gst.h>

#include <cinttypes>
#include <cstdio>
#include <exception>
#include <unistd.h>

#include "stream/playback/graph_internal.h"
#include "stream/playback/graph_runtime.h"
#include "stream/playback/pid_map_element.h"
#include "stream/playback/video_fit.h"
#include "stream/usrc/handover_marks.h"
#include "stream/usrc/plugin_choice.h"

namespace ondrel::stream {

std::mutex GraphLock;
std::unique_ptr<TDirectShowGraph> PlaybackGraph;

namespace {

std::mutex sinkMutex;
GraphMessageSink messageSink;

// Notified when a hand-over ends and when a graph's state change completes. Never destroyed: a graph's
// threads may still post while the process exits.
EventSignal& GraphEvents()
{
    static EventSignal* signal = new EventSignal;
    return *signal;
}

// Set once a wrapper has reported that the graph is gone; cleared by the next build. Under GraphLock.
bool feedStopReported = false;

// The graph is gone: the caller stops feeding, and hears about it once.
SourceCallResult NoGraph(const char* message)
{
    SourceCallResult result;
    result.stopFeeding = true;
    if (!feedStopReported) {
        feedStopReported = true;
        result.message = message;
    }
    return result;
}

// A graph that a failed hand-over took out of use, until FreeStoppedGraph (or the next release) stops it
// on the main thread. Under GraphLock.
std::unique_ptr<TDirectShowGraph> stoppedGraph;

// The stream source failed: the graph is taken out of use (the caller holds GraphLock). Stopping it joins
// its streaming threads, so that is left to the main thread, without the lock.
SourceCallResult Stopped(const char* message)
{
    stoppedGraph = std::move(PlaybackGraph);
    feedStopReported = true;
    SourceCallResult result;
    result.stopFeeding = true;
    result.released = true;
    result.message = message;
    return result;
}

// Takes the unit's graph out of use under GraphLock; the caller lets it go once the lock is released.
std::unique_ptr<TDirectShowGraph> TakeGraphLocked() { return std::move(PlaybackGraph); }

} // namespace

TDirectShowGraph::TDirectShowGraph(VideoPanel* owner) : FOwner(owner), FRuntime(std::make_unique<GraphRuntime>())
{
    FRuntime->owner = owner;
}

TDirectShowGraph::~TDirectShowGraph()
{
    if (!FGraphBuilder)
        return;
    if (FRotEntry >= 0)
        detail::UnregisterGraphFromRot(FRotEntry);
    // Stopping joins the streaming threads: no callback reaches the runtime after this.
    gst_element_set_state(FGraphBuilder, GST_STATE_NULL);
    MarkTakenOver(FRuntime.get());
    gst_object_unref(FGraphBuilder);
    FGraphBuilder = nullptr;
}

void SetGraphMessageSink(GraphMessageSink sink)
{
    std::lock_guard lock(sinkMutex);
    messageSink = std::move(sink);
}

bool InitPlayback(const std::string& pluginDir, std::string* error, std::string* refusal)
{
    GError* failure = nullptr;
    if (!gst_init_check(nullptr, nullptr, &failure)) {
        if (error)
            *error = failure ? failure->message : "GStreamer could not be initialised";
        if (failure)
            g_error_free(failure);
        return false;
    }
    // The program's own stream source plugin before a per-user copy, and none of another interface version.
    const usrc::PluginChoice choice = usrc::ChooseSourcePlugin(pluginDir);
    if (!choice.refused.empty()) {
        if (refusal)
            *refusal = choice.refused;
        else
            std::fprintf(stderr, "%s\n", choice.refused.c_str());
    }
    return true;
}

void FreeDirectShowGraph()
{
    std::unique_ptr<TDirectShowGraph> released;
    std::unique_ptr<TDirectShowGraph> stopped;
    {
        std::lock_guard lock(GraphLock);
        released = TakeGraphLocked();
        stopped = std::move(stoppedGraph);
    }
    // Out of the unit's reach now: no hand-over can reach them, so they are stopped without the lock.
}

void FreeStoppedGraph()
{
    std::unique_ptr<TDirectShowGraph> stopped;
    {
        std::lock_guard lock(GraphLock);
        stopped = std::move(stoppedGraph);
    }
}

void ResizeVideo(int& width, int& height, bool /*windowless*/)
{
    std::string message;
    std::unique_ptr<TDirectShowGraph> released; // stopped after GraphLock is released
    {
        std::lock_guard lock(GraphLock);
        if (!PlaybackGraph)
            return;
        try {
            VideoSize native;
            const VideoSize size = ReportedVideoSize(
                PlaybackGraph->FRuntime->NativeVideoSize(native) ? std::optional(native) : std::nullopt);
            width = size.width;
            height = size.height;
            if (PlaybackGraph->FOwner) {
                const VideoSize client = PlaybackGraph->FOwner->ClientSize();
                PlaybackGraph->FRuntime->SetVideoPosition({0, 0, client.width, client.height});
            }
        } catch (const std::exception&) {
            released = TakeGraphLocked();
            message = "Resize error";
        }
    }
    if (!message.empty())
        detail::ShowMessage(message);
}

std::optional<VideoFrame> GetVideoSnapshot()
{
    std::optional<VideoFrame> image;
    bool failed = false;
    {
        std::lock_guard lock(GraphLock);
        if (!PlaybackGraph)
            return std::nullopt;
        try {
            image = PlaybackGraph->FRuntime->CurrentImage();
        } catch (const std::exception&) {
            failed = true;
        }
    }
    if (failed) {
        detail::ShowMessage("DirectShow GetCurrentImage error");
        return std::nullopt;
    }
    return image;
}

namespace {

// Stops the graph, maps the PIDs and runs it again. GraphLock held.
void RunOnPidsLocked(TDirectShowGraph& graph, int videoPid, int audioPid)
{
    // Stopping empties the graph, so the new programme starts from clean tables, and the decoding bins
    // from nothing.
    gst_element_set_state(graph.FGraphBuilder, GST_STATE_READY);
    graph.FActiveVideoPid = videoPid >= 0 ? videoPid : -1;
    graph.FActiveAudioPid = audioPid >= 0 ? audioPid : -1;
    PidMapElementMapPids(graph.FMpeg2PidMap, graph.FActiveVideoPid, graph.FActiveAudioPid);
    // The decoding starts afresh: no picture of the new programme yet.
    graph.FRuntime->pictureSinceStart.store(false, std::memory_order_release);
    MarkHandedOver(graph.FRuntime.get());
    gst_element_set_state(graph.FGraphBuilder, GST_STATE_PLAYING);
    graph.FStarted = true;
    detail::DumpGraph(graph);
}

} // namespace

void Mpeg2DemultiplexerSetNewPids(int videoPid, int audioPid)
{
    std::string message;
    std::unique_ptr<TDirectShowGraph> released; // stopped after GraphLock is released
    {
        std::lock_guard lock(GraphLock);
        if (!PlaybackGraph) {
            message = "SetNewPids \"No Graph\"";
        } else {
            TDirectShowGraph& graph = *PlaybackGraph;
            try {
                RunOnPidsLocked(graph, videoPid, audioPid);
            } catch (const std::exception&) {
                released = TakeGraphLocked();
                message = "Mpeg2DemultiplexerSetNewPids error";
            }
        }
    }
    if (!message.empty())
        detail::ShowMessage(message);
}

std::optional<std::string> AnswerDecodingErrors(int64_t nowMicros)
{
    std::lock_guard lock(GraphLock);
    if (!PlaybackGraph || !PlaybackGraph->FStarted)
        return std::nullopt;
    TDirectShowGraph& graph = *PlaybackGraph;
    const std::optional<std::string> error = graph.FRuntime->TakeDecodingError();
    const bool picture = graph.FRuntime->pictureSinceStart.load(std::memory_order_acquire);
    const DecodingErrorEpisodes::Answer answer = graph.FErrorEpisodes.Step(error.has_value(), picture, nowMicros);
    if (answer.restart) {
        RunOnPidsLocked(graph, graph.FActiveVideoPid, graph.FActiveAudioPid);
        ++graph.FRuntime->decodingRestarts;
    }
    if (!answer.say)
        return std::nullopt;
    return "Decoding error (" + error.value_or("?") + "): decoding restarted";
}

void GetGraphFilterName(int index, std::string& name)
{
    name.clear();
    std::lock_guard lock(GraphLock);
    if (!PlaybackGraph || index < 0)
        return;
    GraphRuntime& runtime = *PlaybackGraph->FRuntime;
    std::vector<std::string> names;
    {
        std::lock_guard runtimeLock(runtime.mutex);
        if (!runtime.audioDecoder.empty())
            names.push_back(runtime.audioDecoder);
        if (!runtime.videoDecoder.empty())
            names.push_back(runtime.videoDecoder);
    }
    for (const char* fixed : {"MPEG-2 Demultiplexer", "Default DirectSound Device", "Universal Source",
                              "Video Mixing Renderer"})
        names.emplace_back(fixed);
    if (static_cast<size_t>(index) < names.size())
        name = names[static_cast<size_t>(index)];
}

SourceCallResult UniversalSourceSetBuffer(int32_t size)
{
    if (!PlaybackGraph)
        return NoGraph("UniversalSourceSetBuffer \"No Graph\"");
    if (!PlaybackGraph->FUniversalSourceInterface->SetBuffer(size))
        return Stopped("UniversalSource Buffer issue => stop");
    SourceCallResult result;
    result.ok = true;
    return result;
}

SourceCallResult UniversalSourceSendData(const uint8_t* data, int32_t length)
{
    if (!PlaybackGraph)
        return NoGraph("UniversalSourceSendData \"No Graph\"");
    if (!PlaybackGraph->FUniversalSourceInterface->SendData(data, length))
        return Stopped("UniversalSourceSendData stop");
    SourceCallResult result;
    result.ok = true;
    return result;
}

void NotifyHandOverEnded() { GraphEvents().Notify(); }

EventWaitResult AwaitHandOverEnd(int64_t boundMicros)
{
    return GraphEvents().WaitFor(
        [] {
            std::unique_lock lock(GraphLock, std::try_to_lock);
            return lock.owns_lock();
        },
        boundMicros);
}

namespace {

// Whether the graph's last state change has gone as far as it can before stream data comes: every element
// has reached the graph's target state but the two decoding bins, which complete their change only once
// they have decoded something (the graph runs live; they let data through meanwhile). GraphLock held.
bool GraphSettledLocked(TDirectShowGraph& graph)
{
    GstElement* pipeline = graph.FGraphBuilder;
    if (gst_element_get_state(pipeline, nullptr, nullptr, 0) != GST_STATE_CHANGE_ASYNC)
        return true;
    const GstState target = GST_STATE_TARGET(pipeline);
    bool settled = true;
    GstIterator* children = gst_bin_iterate_elements(GST_BIN(pipeline));
    GValue item = G_VALUE_INIT;
    bool more = true;
    while (more && settled) {
        switch (gst_iterator_next(children, &item)) {
        case GST_ITERATOR_OK: {
            auto* child = GST_ELEMENT(g_value_get_object(&item));
            const bool decoding = child == graph.FRuntime->videoDecoding || child == graph.FRuntime->audioDecoding;
            GstState state = GST_STATE_VOID_PENDING;
            if (!decoding && (gst_element_get_state(child, &state, nullptr, 0) == GST_STATE_CHANGE_ASYNC || state != target))
                settled = false;
            g_value_reset(&item);
            break;
        }
        case GST_ITERATOR_RESYNC:
            gst_iterator_resync(children);
            settled = true;
            break;
        default:
            more = false;
            break;
        }
    }
    g_value_unset(&item);
    gst_iterator_free(children);
    return settled;
}

} // namespace

EventWaitResult AwaitGraphSettled(int64_t boundMicros)
{
    return GraphEvents().WaitFor(
        [] {
            std::lock_guard lock(GraphLock);
            return !PlaybackGraph || !PlaybackGraph->FGraphBuilder || GraphSettledLocked(*PlaybackGraph);
        },
        boundMicros);
}

namespace detail {
void NotifyGraphStateChanged() { GraphEvents().Notify(); }
} // namespace detail

PlaybackCounters GetPlaybackCounters()
{
    PlaybackCounters counters;
    std::lock_guard lock(GraphLock);
    if (!PlaybackGraph)
        return counters;
    counters.videoFrames = PlaybackGraph->FRuntime->videoFrames.load(std::memory_order_relaxed);
    counters.audioBuffers = PlaybackGraph->FRuntime->audioBuffers.load(std::memory_order_relaxed);
    counters.decodingRestarts = PlaybackGraph->FRuntime->decodingRestarts;
    if (PlaybackGraph->FUniversalSourceInterface)
        counters.source = PlaybackGraph->FUniversalSourceInterface->GetCounters();
    return counters;
}

namespace detail {

void ShowMessage(const std::string& text)
{
    GraphMessageSink sink;
    {
        std::lock_guard lock(sinkMutex);
        sink = messageSink;
    }
    if (sink)
        sink(text);
    else
        std::fprintf(stderr, "%s\n", text.c_str());
}

void PublishGraph(std::unique_ptr<TDirectShowGraph> graph)
{
    std::lock_guard lock(GraphLock);
    PlaybackGraph = std::move(graph);
    feedStopReported = false;
}

bool RegisterGraphInRot(TDirectShowGraph& graph, int& registration)
{
    char item[64];
    std::snprintf(item, sizeof item, "FilterGraph %016" PRIXPTR " pid %08X",
                  reinterpret_cast<uintptr_t>(graph.FGraphBuilder), static_cast<unsigned>(getpid()));
    if (!gst_object_set_name(GST_OBJECT(graph.FGraphBuilder), item))
        return false;
    registration = 1;
    return true;
}

void UnregisterGraphFromRot(int /*registration*/) {}

void DumpGraph(TDirectShowGraph& graph)
{
    if (graph.FRotEntry < 0)
        return;
    gchar* name = gst_object_get_name(GST_OBJECT(graph.FGraphBuilder));
    GST_DEBUG_BIN_TO_DOT_FILE(GST_BIN(graph.FGraphBuilder), GST_DEBUG_GRAPH_SHOW_ALL, name);
    g_free(name);
}

} // namespace detail

} // namespace ondrel::stream
