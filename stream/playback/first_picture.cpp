#include "stream/playback/first_picture.h"

#include <gst/video/video.h>

#include <atomic>
#include <cstdint>

#include "stream/usrc/handover_marks.h"
#include "stream/usrc/usrc_set.h"

namespace ondrel::stream {

namespace {

struct FirstPictureWatch {
    GraphRuntime* runtime;          // not owned
    std::atomic<bool> pending{true}; // the stream's first picture has not come yet
    // Each call of the probe ends by counting itself (release), and the watch is deleted after reading
    // the count (acquire). GStreamer already orders a probe's last call before its destroy notify, with
    // locks of its own that the thread sanitizer cannot see; this pair states that order where it can.
    std::atomic<uint32_t> callsEnded{0};
};

// Counts the probe's call as ended when it goes out of scope, after its last use of the watch.
class CallEnd {
public:
    explicit CallEnd(FirstPictureWatch& watch) : watch_(watch) {}
    ~CallEnd() { watch_.callsEnded.fetch_add(1, std::memory_order_release); }
    CallEnd(const CallEnd&) = delete;
    CallEnd& operator=(const CallEnd&) = delete;

private:
    FirstPictureWatch& watch_;
};

void PresentAtOnce(GraphRuntime& runtime, GstPad* pad, GstBuffer* buffer)
{
    if (!runtime.owner)
        return;
    GstCaps* caps = gst_pad_get_current_caps(pad);
    if (!caps)
        return;
    GstVideoInfo info;
    const bool known = gst_video_info_from_caps(&info, caps);
    gst_caps_unref(caps);
    if (!known)
        return;
    VideoRect destination{0, 0, GST_VIDEO_INFO_WIDTH(&info), GST_VIDEO_INFO_HEIGHT(&info)};
    {
        std::lock_guard lock(runtime.mutex);
        runtime.nativeSize = {GST_VIDEO_INFO_WIDTH(&info), GST_VIDEO_INFO_HEIGHT(&info)};
        if (runtime.destination)
            destination = *runtime.destination;
    }
    GstVideoFrame frame;
    if (!gst_video_frame_map(&frame, &info, buffer, GST_MAP_READ))
        return;
    const VideoFrameView view{GST_VIDEO_FRAME_WIDTH(&frame), GST_VIDEO_FRAME_HEIGHT(&frame),
                              GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0),
                              static_cast<const uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 0))};
    runtime.owner->PresentFrame(view, destination);
    gst_video_frame_unmap(&frame);
}

GstPadProbeReturn OnVideoSinkInput(GstPad* pad, GstPadProbeInfo* info, gpointer data)
{
    auto& watch = *static_cast<FirstPictureWatch*>(data);
    const CallEnd ended(watch);
    HandoverScope scope(watch.runtime);
    if (GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM) {
        const GstEventType type = GST_EVENT_TYPE(GST_PAD_PROBE_INFO_EVENT(info));
        if (type == GST_EVENT_STREAM_START || type == GST_EVENT_FLUSH_STOP)
            watch.pending.store(true, std::memory_order_relaxed);
        return GST_PAD_PROBE_OK;
    }
    if (!(GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_BUFFER))
        return GST_PAD_PROBE_OK;
    watch.runtime->pictureSinceStart.store(true, std::memory_order_release);
    if (watch.pending.exchange(false, std::memory_order_relaxed))
        PresentAtOnce(*watch.runtime, pad, GST_PAD_PROBE_INFO_BUFFER(info));
    return GST_PAD_PROBE_OK;
}

// The stream source asks before it ends the stream; the answer holds it while no picture has come.
GstPadProbeReturn OnSourceQuery(GstPad* /*pad*/, GstPadProbeInfo* info, gpointer data)
{
    auto* runtime = static_cast<GraphRuntime*>(data);
    HandoverScope scope(runtime);
    GstQuery* query = GST_PAD_PROBE_INFO_QUERY(info);
    if (GST_QUERY_TYPE(query) != GST_QUERY_CUSTOM)
        return GST_PAD_PROBE_OK;
    const GstStructure* asked = gst_query_get_structure(query);
    if (!asked || !gst_structure_has_name(asked, usrc::kDrainQueryName))
        return GST_PAD_PROBE_OK;
    const gboolean hold = !runtime->pictureSinceStart.load(std::memory_order_acquire);
    gst_structure_set(gst_query_writable_structure(query), usrc::kDrainHoldField, G_TYPE_BOOLEAN, hold, nullptr);
    return GST_PAD_PROBE_HANDLED;
}

} // namespace

void ShowFirstPictureAtOnce(GstElement* appsink, GraphRuntime* runtime)
{
    GstPad* pad = gst_element_get_static_pad(appsink, "sink");
    if (!pad)
        return;
    gst_pad_add_probe(pad,
                      static_cast<GstPadProbeType>(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM),
                      OnVideoSinkInput, new FirstPictureWatch{runtime},
                      [](gpointer data) {
                          auto* watch = static_cast<FirstPictureWatch*>(data);
                          watch->callsEnded.load(std::memory_order_acquire);
                          delete watch;
                      });
    gst_object_unref(pad);
}

void HoldDrainUntilFirstPicture(GstElement* source, GraphRuntime* runtime)
{
    GstPad* pad = gst_element_get_static_pad(source, "src");
    if (!pad)
        return;
    gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_QUERY_DOWNSTREAM, OnSourceQuery, runtime, nullptr);
    gst_object_unref(pad);
}

} // namespace ondrel::stream
