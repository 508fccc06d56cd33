/*
 * Links the pads that a running playback graph creates and keeps its latest decoded picture,
 * decoder names, counters and first pending decoding error for other threads. The Connect
 * functions hand each callback a raw GraphRuntime pointer, so the entry, exit and decoding fields
 * must be set before data flows. Demultiplexer pads are linked to the branch entries and decodebin
 * pads to the branch exits; decoded pictures then reach the appsink callback, which stores and
 * paints them. State shared between threads is read and written under the runtime's mutex, while
 * the counters are relaxed atomics.
 */
#include "stream/playback/graph_runtime.h"

#include <gst/app/gstappsink.h>
#include <gst/video/video.h>

#include <cstring>
#include <string_view>

#include "stream/usrc/handover_marks.h"

namespace ondrel::stream {
namespace {

// Links pad to the sink pad of target, taking that sink pad over from an earlier pad (a programme
// the demultiplexer replaced).
void LinkTaking(GstPad* pad, GstElement* target)
{
    if (!target)
        return;
    GstPad* sink = gst_element_get_static_pad(target, "sink");
    if (!sink)
        return;
    // gst_pad_get_peer returns a reference of its own, hence the unref. A sink pad that still has
    // a peer refuses a new link, so the earlier pad must be unlinked first.
    if (GstPad* earlier = gst_pad_get_peer(sink)) {
        gst_pad_unlink(earlier, sink);
        gst_object_unref(earlier);
    }
    gst_pad_link(pad, sink);
    gst_object_unref(sink);
}

// Accepts a null text. substr stops at the end of the text, so a name shorter than the prefix
// compares unequal.
bool StartsWith(const char* text, std::string_view prefix)
{
    return text && std::string_view(text).substr(0, prefix.size()) == prefix;
}

// Sorts new pads by the start of their name; a pad with neither prefix stays unlinked.
void OnDemuxPadAdded(GstElement* /*demuxer*/, GstPad* pad, gpointer data)
{
    auto* runtime = static_cast<GraphRuntime*>(data);
    HandoverScope scope(runtime);
    gchar* name = gst_pad_get_name(pad);
    if (StartsWith(name, "video"))
        LinkTaking(pad, runtime->videoEntry);
    else if (StartsWith(name, "audio"))
        LinkTaking(pad, runtime->audioEntry);
    g_free(name);
}

// Serves both decodebins: the emitting element tells them apart, and whatever is not the video
// decodebin counts as audio.
void OnDecodePadAdded(GstElement* decodebin, GstPad* pad, gpointer data)
{
    auto* runtime = static_cast<GraphRuntime*>(data);
    HandoverScope scope(runtime);
    LinkTaking(pad, decodebin == runtime->videoDecoding ? runtime->videoExit : runtime->audioExit);
}

// The signal also fires for elements nested in sub-bins, which is how the decoders that decodebin
// plugs in by itself are seen. A class such as "Codec/Decoder/Video" passes the test, a parser's
// class does not. A later decoder in the same branch replaces the name kept before.
void OnDeepElementAdded(GstBin* /*bin*/, GstBin* /*subBin*/, GstElement* element, gpointer data)
{
    auto* runtime = static_cast<GraphRuntime*>(data);
    HandoverScope scope(runtime);
    GstElementFactory* factory = gst_element_get_factory(element);
    if (!factory)
        return;
    const gchar* klass = gst_element_factory_get_metadata(factory, GST_ELEMENT_METADATA_KLASS);
    if (!klass || !std::strstr(klass, "Decoder"))
        return;
    const gchar* longName = gst_element_factory_get_metadata(factory, GST_ELEMENT_METADATA_LONGNAME);
    const std::string name = longName ? longName : GST_OBJECT_NAME(factory);
    std::lock_guard lock(runtime->mutex);
    if (gst_object_has_as_ancestor(GST_OBJECT(element), GST_OBJECT(runtime->videoDecoding)))
        runtime->videoDecoder = name;
    else if (gst_object_has_as_ancestor(GST_OBJECT(element), GST_OBJECT(runtime->audioDecoding)))
        runtime->audioDecoder = name;
}

// Runs on the sink's streaming thread: stores the picture, counts it, then paints it. A missing or
// unreadable sample is skipped with GST_FLOW_OK, since an error return would stop the stream.
GstFlowReturn OnNewSample(GstAppSink* sink, gpointer data)
{
    auto* runtime = static_cast<GraphRuntime*>(data);
    HandoverScope scope(runtime);
    GstSample* sample = gst_app_sink_pull_sample(sink);
    if (!sample)
        return GST_FLOW_OK;
    GstVideoInfo info;
    GstCaps* caps = gst_sample_get_caps(sample);
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    if (!caps || !buffer || !gst_video_info_from_caps(&info, caps)) {
        gst_sample_unref(sample);
        return GST_FLOW_OK;
    }
    // Until SetVideoPosition has stored a rectangle, the picture goes to the origin at its own
    // size.
    VideoRect destination{0, 0, GST_VIDEO_INFO_WIDTH(&info), GST_VIDEO_INFO_HEIGHT(&info)};
    {
        // The lock covers just the exchange of the shared fields. Mapping and painting come after
        // it, so a slow paint does not hold up CurrentImage or NativeVideoSize.
        std::lock_guard lock(runtime->mutex);
        if (runtime->lastSample)
            gst_sample_unref(runtime->lastSample);
        // A sample of our own over the same buffer and caps: appsink reuses the sample it hands out and
        // sets new caps on it when they change (each loop of a sample file), which needs it unshared.
        runtime->lastSample = gst_sample_new(buffer, caps, nullptr, nullptr);
        runtime->nativeSize = {GST_VIDEO_INFO_WIDTH(&info), GST_VIDEO_INFO_HEIGHT(&info)};
        if (runtime->destination)
            destination = *runtime->destination;
    }
    runtime->videoFrames.fetch_add(1, std::memory_order_relaxed);

    if (runtime->owner) {
        GstVideoFrame frame;
        if (gst_video_frame_map(&frame, &info, buffer, GST_MAP_READ)) {
            // The view points into the mapped buffer, so its pixels may be used only until the
            // unmap below.
            const VideoFrameView view{GST_VIDEO_FRAME_WIDTH(&frame), GST_VIDEO_FRAME_HEIGHT(&frame),
                                      GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0),
                                      static_cast<const uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 0))};
            runtime->owner->PresentFrame(view, destination);
            gst_video_frame_unmap(&frame);
        }
    }
    gst_sample_unref(sample);
    return GST_FLOW_OK;
}

// Counts buffers, not probe calls: a list of 5 buffers adds 5, a single buffer adds 1.
GstPadProbeReturn CountAudio(GstPad* /*pad*/, GstPadProbeInfo* info, gpointer data)
{
    auto* runtime = static_cast<GraphRuntime*>(data);
    HandoverScope scope(runtime);
    if (GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_BUFFER_LIST) {
        GstBufferList* list = GST_PAD_PROBE_INFO_BUFFER_LIST(info);
        runtime->audioBuffers.fetch_add(gst_buffer_list_length(list), std::memory_order_relaxed);
    } else {
        runtime->audioBuffers.fetch_add(1, std::memory_order_relaxed);
    }
    return GST_PAD_PROBE_OK;
}

} // namespace

// Takes no lock, so streaming must have ended before the runtime is destroyed.
GraphRuntime::~GraphRuntime()
{
    if (lastSample)
        gst_sample_unref(lastSample);
}

// Leaves size untouched when it returns false; a width of 0 marks a size as not known yet.
bool GraphRuntime::NativeVideoSize(VideoSize& size)
{
    std::lock_guard lock(mutex);
    if (nativeSize.width > 0) {
        size = nativeSize;
        return true;
    }
    if (formatSize.width > 0) {
        size = formatSize;
        return true;
    }
    return false;
}

// Takes effect with the next picture, as OnNewSample reads the rectangle for each one; nothing is
// repainted here.
void GraphRuntime::SetVideoPosition(const VideoRect& rect)
{
    std::lock_guard lock(mutex);
    destination = rect;
}

std::optional<VideoFrame> GraphRuntime::CurrentImage()
{
    GstSample* sample = nullptr;
    {
        std::lock_guard lock(mutex);
        if (!lastSample)
            return std::nullopt;
        // The extra reference keeps this picture alive after the lock is released, even if
        // OnNewSample replaces lastSample during the copy.
        sample = gst_sample_ref(lastSample);
    }
    std::optional<VideoFrame> image;
    GstVideoInfo info;
    GstVideoFrame frame;
    if (gst_video_info_from_caps(&info, gst_sample_get_caps(sample)) &&
        gst_video_frame_map(&frame, &info, gst_sample_get_buffer(sample), GST_MAP_READ)) {
        VideoFrame copy;
        copy.width = GST_VIDEO_FRAME_WIDTH(&frame);
        copy.height = GST_VIDEO_FRAME_HEIGHT(&frame);
        // Four bytes a pixel, as in PanelVideoCaps, with no padding: a width of 720 gives a stride
        // of 1440 * 2 = 2880.
        copy.stride = copy.width * 4;
        copy.pixels.resize(static_cast<size_t>(copy.stride) * static_cast<size_t>(copy.height));
        const auto* source = static_cast<const uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 0));
        const int sourceStride = GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0);
        // Copied row by row because the source stride may be larger than the packed one.
        for (int row = 0; row < copy.height; ++row)
            std::memcpy(copy.pixels.data() + static_cast<size_t>(row) * copy.stride,
                        source + static_cast<ptrdiff_t>(row) * sourceStride, static_cast<size_t>(copy.stride));
        gst_video_frame_unmap(&frame);
        image = std::move(copy);
    }
    gst_sample_unref(sample);
    return image;
}

void GraphRuntime::NoteError(GstMessage* message)
{
    GstObject* source = GST_MESSAGE_SRC(message);
    // The decoding bins and their parsers and decoders; the bins are set at build, before the graph runs.
    const auto within = [source](GstElement* branch) {
        return branch && source &&
               (source == GST_OBJECT(branch) || gst_object_has_as_ancestor(source, GST_OBJECT(branch)));
    };
    if (!within(videoDecoding) && !within(audioDecoding))
        return;
    GError* failure = nullptr;
    gst_message_parse_error(message, &failure, nullptr);
    gchar* name = source ? gst_object_get_name(source) : nullptr;
    std::string text = std::string(name ? name : "?") + ": " + (failure && failure->message ? failure->message : "?");
    g_free(name);
    if (failure)
        g_error_free(failure);
    std::lock_guard lock(mutex);
    // Later errors are dropped until TakeDecodingError has run, so the text kept names the element
    // that failed first.
    if (!decodingErrorPending) {
        decodingErrorPending = true;
        decodingError = std::move(text);
    }
}

std::optional<std::string> GraphRuntime::TakeDecodingError()
{
    std::lock_guard lock(mutex);
    if (!decodingErrorPending)
        return std::nullopt;
    // Clearing the flag lets NoteError keep the next error; the moved-from text is not read before
    // NoteError has assigned it again.
    decodingErrorPending = false;
    return std::move(decodingError);
}

void ConnectDemuxer(GstElement* demuxer, GraphRuntime* runtime)
{
    g_signal_connect(demuxer, "pad-added", G_CALLBACK(OnDemuxPadAdded), runtime);
}

void ConnectDecodeBranch(GstElement* decodebin, GraphRuntime* runtime)
{
    g_signal_connect(decodebin, "pad-added", G_CALLBACK(OnDecodePadAdded), runtime);
}

void ConnectVideoSink(GstElement* appsink, GraphRuntime* runtime)
{
    // The appsink copies this structure, so a local is enough; the callbacks left null are not
    // called.
    GstAppSinkCallbacks callbacks{};
    callbacks.new_sample = OnNewSample;
    gst_app_sink_set_callbacks(GST_APP_SINK(appsink), &callbacks, runtime, nullptr);
}

void ConnectAudioCounter(GstElement* audioSink, GraphRuntime* runtime)
{
    GstPad* pad = gst_element_get_static_pad(audioSink, "sink");
    if (!pad)
        return;
    gst_pad_add_probe(pad, static_cast<GstPadProbeType>(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BUFFER_LIST),
                      CountAudio, runtime, nullptr);
    gst_object_unref(pad);
}

void ConnectDecoderWatch(GstElement* pipeline, GraphRuntime* runtime)
{
    g_signal_connect(pipeline, "deep-element-added", G_CALLBACK(OnDeepElementAdded), runtime);
}

// The format follows the byte order: the word 0xffRRGGBB lies in memory as B, G, R, x on a
// little-endian host and as x, R, G, B on a big-endian one.
const char* PanelVideoCaps()
{
#if G_BYTE_ORDER == G_LITTLE_ENDIAN
    return "video/x-raw, format=(string)BGRx";
#else
    return "video/x-raw, format=(string)xRGB";
#endif
}

} // namespace ondrel::stream
