#include "stream/playback/graph_timing.h"

#include <algorithm>

#include "stream/playback/graph_internal.h"
#include "stream/usrc/handover_marks.h"

namespace ondrel::stream {

namespace {

// One sink's guard: the correction of its branch's timeline. Used by the sink's streaming thread only.
struct SinkGuard {
    GstElement* pipeline; // not owned: the pipeline owns the sink, whose pad owns this guard
    SinkTimeline timeline;
};

int64_t SignedRunningTime(const GstSegment& segment, GstClockTime time, bool& known)
{
    guint64 magnitude = 0;
    const int sign = gst_segment_to_running_time_full(&segment, GST_FORMAT_TIME, time, &magnitude);
    known = sign != 0;
    return sign < 0 ? -int64_t(magnitude) : int64_t(magnitude);
}

GstClockTime Shifted(GstClockTime time, int64_t by)
{
    if (!GST_CLOCK_TIME_IS_VALID(time))
        return time;
    return GstClockTime(std::max<int64_t>(0, int64_t(time) + by));
}

// The correction for a buffer dated `time` on `pad`; the current one when the buffer cannot be placed
// (no time, no segment, no clock yet).
int64_t CorrectionFor(SinkGuard& guard, GstPad* pad, GstClockTime time)
{
    if (!GST_CLOCK_TIME_IS_VALID(time))
        return guard.timeline.Correction();
    GstEvent* segmentEvent = gst_pad_get_sticky_event(pad, GST_EVENT_SEGMENT, 0);
    if (!segmentEvent)
        return guard.timeline.Correction();
    const GstSegment* segment = nullptr;
    gst_event_parse_segment(segmentEvent, &segment);
    bool known = false;
    int64_t runningTime = 0;
    if (segment->format == GST_FORMAT_TIME && segment->rate == 1.0)
        runningTime = SignedRunningTime(*segment, time, known);
    gst_event_unref(segmentEvent);
    GstClock* clock = known ? gst_element_get_clock(guard.pipeline) : nullptr;
    if (!clock)
        return guard.timeline.Correction();
    const int64_t now = int64_t(gst_clock_get_time(clock));
    gst_object_unref(clock);
    const GstClockTime configured = gst_pipeline_get_latency(GST_PIPELINE(guard.pipeline));
    const int64_t latency = GST_CLOCK_TIME_IS_VALID(configured) ? int64_t(configured) : 0;
    const int64_t due = int64_t(gst_element_get_base_time(guard.pipeline)) + runningTime + latency;
    return guard.timeline.Correct(due, now, latency);
}

GstClockTime BufferTime(GstBuffer* buffer)
{
    return GST_BUFFER_PTS_IS_VALID(buffer) ? GST_BUFFER_PTS(buffer) : GST_BUFFER_DTS(buffer);
}

void Shift(GstBuffer* buffer, int64_t by)
{
    GST_BUFFER_PTS(buffer) = Shifted(GST_BUFFER_PTS(buffer), by);
    GST_BUFFER_DTS(buffer) = Shifted(GST_BUFFER_DTS(buffer), by);
}

GstPadProbeReturn OnSinkInput(GstPad* pad, GstPadProbeInfo* info, gpointer data)
{
    auto& guard = *static_cast<SinkGuard*>(data);
    HandoverScope scope(&guard);
    if (GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM) {
        // A new stream (the programme changed, or the graph was restarted) starts on its own time.
        const GstEventType type = GST_EVENT_TYPE(GST_PAD_PROBE_INFO_EVENT(info));
        if (type == GST_EVENT_STREAM_START || type == GST_EVENT_FLUSH_STOP)
            guard.timeline.Restart();
        return GST_PAD_PROBE_OK;
    }
    if (GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_BUFFER) {
        GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
        const int64_t correction = CorrectionFor(guard, pad, BufferTime(buffer));
        if (correction != 0) {
            buffer = gst_buffer_make_writable(buffer);
            Shift(buffer, correction);
            GST_PAD_PROBE_INFO_DATA(info) = buffer;
        }
        return GST_PAD_PROBE_OK;
    }
    if (GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_BUFFER_LIST) {
        GstBufferList* list = GST_PAD_PROBE_INFO_BUFFER_LIST(info);
        if (gst_buffer_list_length(list) == 0)
            return GST_PAD_PROBE_OK;
        const int64_t correction = CorrectionFor(guard, pad, BufferTime(gst_buffer_list_get(list, 0)));
        if (correction != 0) {
            list = gst_buffer_list_make_writable(list);
            for (guint i = 0; i < gst_buffer_list_length(list); ++i)
                Shift(gst_buffer_list_get_writable(list, i), correction);
            GST_PAD_PROBE_INFO_DATA(info) = list;
        }
    }
    return GST_PAD_PROBE_OK;
}

// A latency announcement: the graph's latency is raised to what its elements now need.
void RaiseLatency(GstElement* pipeline, gpointer /*data*/)
{
    GstQuery* query = gst_query_new_latency();
    if (gst_element_query(pipeline, query)) {
        gboolean live = FALSE;
        GstClockTime least = 0;
        GstClockTime most = 0;
        gst_query_parse_latency(query, &live, &least, &most);
        const GstClockTime configured = gst_pipeline_get_latency(GST_PIPELINE(pipeline));
        if (live && GST_CLOCK_TIME_IS_VALID(least) && (!GST_CLOCK_TIME_IS_VALID(configured) || least > configured))
            gst_pipeline_set_latency(GST_PIPELINE(pipeline), least); // distributes it to the sinks
    }
    gst_query_unref(query);
}

// What the bus handler works on; owned by the handler's registration.
struct BusWatch {
    GstElement* pipeline; // not owned: the pipeline owns its bus, which owns this watch
    GraphRuntime* runtime;
};

GstBusSyncReply OnBusMessage(GstBus* /*bus*/, GstMessage* message, gpointer data)
{
    HandoverScope watchScope(data);
    const auto& watch = *static_cast<const BusWatch*>(data);
    HandoverScope scope(watch.runtime);
    // Latency is recalculated off the streaming thread that announced it, as an application's bus
    // watch would.
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_LATENCY)
        gst_element_call_async(watch.pipeline, RaiseLatency, nullptr, nullptr);
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ASYNC_DONE || GST_MESSAGE_TYPE(message) == GST_MESSAGE_STATE_CHANGED)
        detail::NotifyGraphStateChanged();
    // An error of the decoding is kept for the main thread, which restarts the decoding (the stream
    // source's own errors stop its output, which the next hand-over reports).
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR)
        watch.runtime->NoteError(message);
    // Whatever an element posts is logged by GStreamer itself and dropped, so that a long-running graph
    // does not pile messages up. A dropped message is the handler's to free.
    gst_message_unref(message);
    return GST_BUS_DROP;
}

} // namespace

void SetUpGraphLatency(GstElement* pipeline, GstElement* demuxer, GraphRuntime* runtime)
{
    gint demuxerMs = 0;
    if (demuxer && g_object_class_find_property(G_OBJECT_GET_CLASS(demuxer), "latency")) {
        g_object_set(demuxer, "latency", kDemuxerLatencyMs, nullptr);
        g_object_get(demuxer, "latency", &demuxerMs, nullptr);
    }
    gst_pipeline_set_latency(GST_PIPELINE(pipeline),
                             GstClockTime(std::max(demuxerMs, 0)) * GST_MSECOND + kDecodeLatencyAllowance);
    GstBus* bus = gst_element_get_bus(pipeline);
    // The bus belongs to the pipeline: the pipeline outlives its handler.
    auto* watch = new BusWatch{pipeline, runtime};
    MarkHandedOver(watch);
    gst_bus_set_sync_handler(bus, OnBusMessage, watch, [](gpointer data) {
        MarkTakenOver(data);
        delete static_cast<BusWatch*>(data);
    });
    gst_object_unref(bus);
}

void GuardSinkTimestamps(GstElement* pipeline, GstElement* sink)
{
    GstPad* pad = gst_element_get_static_pad(sink, "sink");
    if (!pad)
        return;
    auto* guard = new SinkGuard{pipeline};
    MarkHandedOver(guard);
    gst_pad_add_probe(pad,
                      static_cast<GstPadProbeType>(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BUFFER_LIST |
                                                   GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM),
                      OnSinkInput, guard, [](gpointer data) {
                          MarkTakenOver(data);
                          delete static_cast<SinkGuard*>(data);
                      });
    gst_object_unref(pad);
}

} // namespace ondrel::stream
