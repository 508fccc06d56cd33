/*
 * Wraps a PidMap in a GStreamer element with one sink pad and one source pad, both carrying an
 * MPEG transport stream. Each buffer that arrives is run through the map into a new buffer, which
 * goes downstream with the timestamps of the input. PIDs and stream types come in through the
 * setter functions at the end, possibly from another thread than the streaming one, so each call
 * into the map is made under the mutex stored beside it.
 */
#include "stream/playback/pid_map_element.h"

#include <gst/gst.h>

#include <mutex>

#include "stream/playback/pid_map.h"
#include "stream/usrc/handover_marks.h"

namespace {

// Kept outside the instance struct because GObject hands out zero-filled memory and runs no C++
// constructors: init creates it with new, finalize deletes it.
struct PidMapCore {
    std::mutex mutex;
    ondrel::stream::PidMap map;
};

} // namespace

G_BEGIN_DECLS
#define ONDREL_TYPE_PID_MAP (ondrel_pid_map_get_type())
G_DECLARE_FINAL_TYPE(OndrelPidMap, ondrel_pid_map, ONDREL, PID_MAP, GstElement)
G_END_DECLS

struct _OndrelPidMap {
    GstElement parent;
    GstPad* sinkpad;
    GstPad* srcpad;
    PidMapCore* core;
};

G_DEFINE_TYPE(OndrelPidMap, ondrel_pid_map, GST_TYPE_ELEMENT)

static GstStaticPadTemplate sink_template = GST_STATIC_PAD_TEMPLATE(
    "sink", GST_PAD_SINK, GST_PAD_ALWAYS, GST_STATIC_CAPS("video/mpegts, systemstream = (boolean) true"));
static GstStaticPadTemplate src_template = GST_STATIC_PAD_TEMPLATE(
    "src", GST_PAD_SRC, GST_PAD_ALWAYS, GST_STATIC_CAPS("video/mpegts, systemstream = (boolean) true"));

// The input buffer belongs to this function, so each way out unrefs it; the output buffer is given
// away by the push, even when the push fails.
static GstFlowReturn ondrel_pid_map_chain(GstPad* /*pad*/, GstObject* parent, GstBuffer* in)
{
    OndrelPidMap* self = ONDREL_PID_MAP(parent);
    ondrel::HandoverScope scope(self);
    GstMapInfo inMap;
    if (!gst_buffer_map(in, &inMap, GST_MAP_READ)) {
        gst_buffer_unref(in);
        return GST_FLOW_ERROR;
    }
    // Room for the worst case of one Process call: seven packets, 1316 bytes, get 1316 + 564 =
    // 1880 bytes. The unused rest is cut off below.
    GstBuffer* out = gst_buffer_new_allocate(nullptr, inMap.size + ondrel::stream::PidMap::kMaxAddedBytes, nullptr);
    GstMapInfo outMap;
    if (!out || !gst_buffer_map(out, &outMap, GST_MAP_WRITE)) {
        gst_buffer_unmap(in, &inMap);
        gst_buffer_unref(in);
        if (out)
            gst_buffer_unref(out);
        return GST_FLOW_ERROR;
    }
    size_t written = 0;
    {
        // Held for the map alone and released before the push, which can block downstream and
        // would otherwise make a setter or a flush wait with it.
        std::lock_guard lock(self->core->mutex);
        written = self->core->map.Process(inMap.data, inMap.size, outMap.data);
    }
    gst_buffer_unmap(out, &outMap);
    gst_buffer_unmap(in, &inMap);

    // Nothing to pass on, for instance when the input holds only packets of other PIDs and no
    // tables are due. OK keeps the upstream element sending.
    if (written == 0) {
        gst_buffer_unref(out);
        gst_buffer_unref(in);
        return GST_FLOW_OK;
    }
    gst_buffer_set_size(out, static_cast<gssize>(written));
    // Copies flags, timestamps and metas but no memory, so the bytes written by the map stay as
    // they are.
    gst_buffer_copy_into(out, in, GST_BUFFER_COPY_METADATA, 0, -1);
    gst_buffer_unref(in);
    return gst_pad_push(self->srcpad, out);
}

static gboolean ondrel_pid_map_sink_event(GstPad* pad, GstObject* parent, GstEvent* event)
{
    OndrelPidMap* self = ONDREL_PID_MAP(parent);
    ondrel::HandoverScope scope(self);
    // Data after a flush does not continue what came before, so a half-collected packet must not
    // be joined to it. The reset precedes the forwarding of the event.
    if (GST_EVENT_TYPE(event) == GST_EVENT_FLUSH_STOP) {
        std::lock_guard lock(self->core->mutex);
        self->core->map.Reset();
    }
    return gst_pad_event_default(pad, parent, event);
}

static GstStateChangeReturn ondrel_pid_map_change_state(GstElement* element, GstStateChange transition)
{
    OndrelPidMap* self = ONDREL_PID_MAP(element);
    ondrel::HandoverScope scope(self);
    // Done before the parent class activates the pads, so the first buffer meets a fresh map.
    // RunOnPidsLocked maps the PIDs in READY and then starts playing, so this reset follows
    // MapPids and the chosen PIDs have to survive it.
    if (transition == GST_STATE_CHANGE_READY_TO_PAUSED) {
        std::lock_guard lock(self->core->mutex);
        self->core->map.Reset();
    }
    return GST_ELEMENT_CLASS(ondrel_pid_map_parent_class)->change_state(element, transition);
}

static void ondrel_pid_map_finalize(GObject* object)
{
    OndrelPidMap* self = ONDREL_PID_MAP(object);
    ondrel::MarkTakenOver(self);  // the streaming thread has ended
    delete self->core;
    self->core = nullptr;
    G_OBJECT_CLASS(ondrel_pid_map_parent_class)->finalize(object);
}

static void ondrel_pid_map_class_init(OndrelPidMapClass* klass)
{
    GObjectClass* object_class = G_OBJECT_CLASS(klass);
    GstElementClass* element_class = GST_ELEMENT_CLASS(klass);
    object_class->finalize = ondrel_pid_map_finalize;
    element_class->change_state = ondrel_pid_map_change_state;
    gst_element_class_add_static_pad_template(element_class, &sink_template);
    gst_element_class_add_static_pad_template(element_class, &src_template);
    gst_element_class_set_static_metadata(element_class, "PID map", "Filter/Demuxer",
                                          "Passes the chosen PIDs under tables of its own", "ondrel");
}

static void ondrel_pid_map_init(OndrelPidMap* self)
{
    self->core = new PidMapCore;
    self->sinkpad = gst_pad_new_from_static_template(&sink_template, "sink");
    gst_pad_set_chain_function(self->sinkpad, ondrel_pid_map_chain);
    gst_pad_set_event_function(self->sinkpad, ondrel_pid_map_sink_event);
    GST_PAD_SET_PROXY_CAPS(self->sinkpad);
    GST_PAD_SET_PROXY_ALLOCATION(self->sinkpad);
    gst_element_add_pad(GST_ELEMENT(self), self->sinkpad);

    self->srcpad = gst_pad_new_from_static_template(&src_template, "src");
    GST_PAD_SET_PROXY_CAPS(self->srcpad);
    gst_element_add_pad(GST_ELEMENT(self), self->srcpad);
    ondrel::MarkHandedOver(self);
}

namespace ondrel::stream {

// Builds the element straight from its type, which is registered on first use; GStreamer must be
// initialised by then.
GstElement* CreatePidMapElement(const char* name)
{
    return GST_ELEMENT(g_object_new(ONDREL_TYPE_PID_MAP, "name", name, nullptr));
}

void PidMapElementSetStreamTypes(GstElement* element, uint8_t videoType, std::vector<uint8_t> videoDescriptors,
                                 uint8_t audioType, std::vector<uint8_t> audioDescriptors)
{
    OndrelPidMap* self = ONDREL_PID_MAP(element);
    ondrel::HandoverScope scope(self);
    std::lock_guard lock(self->core->mutex);
    self->core->map.SetStreamTypes(videoType, std::move(videoDescriptors), audioType, std::move(audioDescriptors));
}

// RunOnPidsLocked calls this with GraphLock held, so the order is GraphLock first, then the core
// mutex; taking GraphLock under the core mutex could deadlock.
void PidMapElementMapPids(GstElement* element, int videoPid, int audioPid)
{
    OndrelPidMap* self = ONDREL_PID_MAP(element);
    ondrel::HandoverScope scope(self);
    std::lock_guard lock(self->core->mutex);
    self->core->map.MapPids(videoPid, audioPid);
}

} // namespace ondrel::stream
