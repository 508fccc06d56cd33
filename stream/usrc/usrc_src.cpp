#include "stream/usrc/usrc_src.h"

#include <algorithm>
#include <atomic>
#include <string>

#include "stream/usrc/batch_queue.h"
#include "stream/usrc/handover_marks.h"
#include "stream/usrc/usrc_set.h"

namespace {

using ondrel::usrc::Batch;
using ondrel::usrc::BatchHandle;
using ondrel::usrc::BatchQueue;
using ondrel::usrc::UsrcCounters;

// The element's C++ side: the queue between SendData and the streaming thread, and the counters.
class UsrcCore final : public ondrel::usrc::IUSRCSet {
public:
    UsrcCounters GetCounters() const override
    {
        UsrcCounters c;
        c.bytesQueued = queued_.load(std::memory_order_relaxed);
        c.bytesDropped = dropped_.load(std::memory_order_relaxed);
        c.batchesDropped = batchesDropped_.load(std::memory_order_relaxed);
        c.bytesPushed = pushed_.load(std::memory_order_relaxed);
        c.bytesFlushed = flushed_.load(std::memory_order_relaxed);
        return c;
    }

    bool SetBuffer(int32_t size) override
    {
        if (size < 1)
            return false;
        const auto capacity = static_cast<size_t>(
            std::max<int64_t>(ondrel::usrc::kDefaultQueueBytes, ondrel::usrc::kQueuedBatches * size));
        queue_.SetCapacity(capacity);
        // As many batches as the queue can hold, and those on their way downstream.
        const auto batch = static_cast<size_t>(size);
        queue_.Reserve(capacity / batch + static_cast<size_t>(ondrel::usrc::kBatchesInFlight), batch);
        return true;
    }

    bool SendData(const uint8_t* data, int32_t length) override
    {
        if (length < 0 || (length > 0 && data == nullptr) || OutputFailed())
            return false;
        if (length == 0)
            return true;
        if (queue_.Push(data, static_cast<size_t>(length))) {
            queued_.fetch_add(static_cast<uint64_t>(length), std::memory_order_relaxed);
        } else {
            dropped_.fetch_add(static_cast<uint64_t>(length), std::memory_order_relaxed);
            batchesDropped_.fetch_add(1, std::memory_order_relaxed);
        }
        return true;
    }

    BatchQueue& queue() { return queue_; }
    void CountPushed(size_t bytes) { pushed_.fetch_add(bytes, std::memory_order_relaxed); }
    void CountFlushed(size_t bytes) { flushed_.fetch_add(bytes, std::memory_order_relaxed); }

    // The streaming thread has stopped for good (the elements downstream refused the data, or the
    // output could not be negotiated); a new start clears it.
    void SetFailed(bool failed) { failed_.store(failed, std::memory_order_release); }

    // The stream's pauses, kept by the streaming thread (and reset by start while it does not run).
    // A stream that stops leaves its last pictures and sound in the demultiplexer and the decoders,
    // which hand them on only when more comes or the stream ends. So once no batch has come for much
    // longer than the stream's own pauses between batches, the stream is ended (drained) downstream;
    // the next batch starts it again.
    // The pauses are learnt from the batches in a row, never across a drain (that was the stream's
    // stop) nor across a drain held back downstream (it was one too); until two are known the stream is
    // not drained.
    struct Pauses {
        bool fed = false;     // a batch has gone out since the start
        bool drained = false; // the stream was ended downstream and has not started again
        bool held = false;    // the stream stopped, but downstream asked to keep it going
        int pausesKnown = 0;
        int64_t lastBatchAt = 0;
        int64_t longestGap = 0; // microseconds between two batches in a row, the longest seen
        bool MayDrain() const { return pausesKnown >= 2 && !drained && !held; }
        int64_t IdleLimit() const { return std::max<int64_t>(ondrel::usrc::kDrainAfterIdleMicros, 4 * longestGap); }
        void BatchCame(int64_t now)
        {
            if (fed && !drained && !held) {
                longestGap = std::max(longestGap, now - lastBatchAt);
                ++pausesKnown;
            }
            fed = true;
            drained = false;
            held = false;
            lastBatchAt = now;
        }
    };
    Pauses& pauses() { return pauses_; }

private:
    bool OutputFailed() const { return failed_.load(std::memory_order_acquire); }

    std::atomic<bool> failed_{false};
    Pauses pauses_;
    BatchQueue queue_{static_cast<size_t>(ondrel::usrc::kDefaultQueueBytes)};
    std::atomic<uint64_t> queued_{0};
    std::atomic<uint64_t> dropped_{0};
    std::atomic<uint64_t> batchesDropped_{0};
    std::atomic<uint64_t> pushed_{0};
    std::atomic<uint64_t> flushed_{0};
};

} // namespace

struct _UsrcSrc {
    GstPushSrc parent;
    UsrcCore* core;
};

G_DEFINE_TYPE(UsrcSrc, usrc_src, GST_TYPE_PUSH_SRC)

enum { PROP_0, PROP_IUSRCSET };

static GstStaticPadTemplate src_template = GST_STATIC_PAD_TEMPLATE(
    "src", GST_PAD_SRC, GST_PAD_ALWAYS,
    GST_STATIC_CAPS("video/mpegts, systemstream = (boolean) true, packetsize = (int) 188"));

static void usrc_src_get_property(GObject* object, guint id, GValue* value, GParamSpec* spec)
{
    UsrcSrc* self = USRC_SRC(object);
    ondrel::HandoverScope scope(self);
    switch (id) {
    case PROP_IUSRCSET:
        g_value_set_pointer(value, static_cast<ondrel::usrc::IUSRCSet*>(self->core));
        break;
    default:
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, spec);
        break;
    }
}

static void usrc_src_finalize(GObject* object)
{
    UsrcSrc* self = USRC_SRC(object);
    ondrel::MarkTakenOver(self);  // the streaming thread has ended
    delete self->core;
    self->core = nullptr;
    G_OBJECT_CLASS(usrc_src_parent_class)->finalize(object);
}

static GstStateChangeReturn usrc_src_change_state(GstElement* element, GstStateChange transition)
{
    UsrcSrc* self = USRC_SRC(element);
    ondrel::HandoverScope scope(self);
    // A live source: bytes are taken in only while playing, so nothing stale comes out later.
    if (transition == GST_STATE_CHANGE_PAUSED_TO_PLAYING)
        self->core->queue().SetOpen(true);
    const GstStateChangeReturn result =
        GST_ELEMENT_CLASS(usrc_src_parent_class)->change_state(element, transition);
    if (transition == GST_STATE_CHANGE_PLAYING_TO_PAUSED)
        self->core->CountFlushed(self->core->queue().SetOpen(false));
    return result;
}

static gboolean usrc_src_start(GstBaseSrc* src)
{
    ondrel::HandoverScope scope(src);
    USRC_SRC(src)->core->CountFlushed(USRC_SRC(src)->core->queue().Clear());
    USRC_SRC(src)->core->SetFailed(false);
    USRC_SRC(src)->core->pauses() = {};
    return TRUE;
}

// The streaming thread reports its end for good with an error message from the element itself.
static gboolean usrc_src_post_message(GstElement* element, GstMessage* message)
{
    ondrel::HandoverScope scope(element);
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR && GST_MESSAGE_SRC(message) == GST_OBJECT(element))
        USRC_SRC(element)->core->SetFailed(true);
    return GST_ELEMENT_CLASS(usrc_src_parent_class)->post_message(element, message);
}

static gboolean usrc_src_stop(GstBaseSrc* src)
{
    ondrel::HandoverScope scope(src);
    USRC_SRC(src)->core->CountFlushed(USRC_SRC(src)->core->queue().Clear());
    return TRUE;
}

static gboolean usrc_src_unlock(GstBaseSrc* src)
{
    ondrel::HandoverScope scope(src);
    USRC_SRC(src)->core->queue().SetFlushing(true);
    return TRUE;
}

static gboolean usrc_src_unlock_stop(GstBaseSrc* src)
{
    ondrel::HandoverScope scope(src);
    USRC_SRC(src)->core->queue().SetFlushing(false);
    return TRUE;
}

// Gives the batch of a buffer back to the queue's pool, on whichever thread drops the buffer last.
static void free_batch(gpointer batch)
{
    ondrel::MarkTakenOver(batch);
    ondrel::usrc::ReleaseBatch(static_cast<Batch*>(batch));
}

// The stream is ended downstream: the demultiplexer and the decoders hand on what they hold.
static void drain_downstream(GstBaseSrc* src) { gst_pad_push_event(GST_BASE_SRC_PAD(src), gst_event_new_eos()); }

// Whether downstream asks to keep the stream going through this stop (see kDrainQueryName).
static bool drain_held_downstream(GstBaseSrc* src)
{
    GstQuery* query = gst_query_new_custom(
        GST_QUERY_CUSTOM, gst_structure_new(ondrel::usrc::kDrainQueryName, ondrel::usrc::kDrainHoldField,
                                            G_TYPE_BOOLEAN, FALSE, nullptr));
    gboolean hold = FALSE;
    if (gst_pad_peer_query(GST_BASE_SRC_PAD(src), query))
        gst_structure_get_boolean(gst_query_get_structure(query), ondrel::usrc::kDrainHoldField, &hold);
    gst_query_unref(query);
    return hold;
}

// The stream starts again after a drain: the end is flushed away downstream (the running time goes on)
// and the segment, which the flush took, is sent again.
static void restart_downstream(GstBaseSrc* src)
{
    GstPad* pad = GST_BASE_SRC_PAD(src);
    gst_pad_push_event(pad, gst_event_new_flush_start());
    gst_pad_push_event(pad, gst_event_new_flush_stop(FALSE));
    gst_pad_push_event(pad, gst_event_new_segment(&src->segment));
}

static GstFlowReturn usrc_src_create(GstPushSrc* src, GstBuffer** out)
{
    ondrel::HandoverScope scope(src);
    UsrcCore* core = USRC_SRC(src)->core;
    UsrcCore::Pauses& pauses = core->pauses();
    BatchHandle batch;
    if (pauses.MayDrain()) {
        bool idle = false;
        batch = core->queue().WaitPopFor(pauses.IdleLimit(), idle);
        if (idle && drain_held_downstream(GST_BASE_SRC(src))) {
            pauses.held = true;
        } else if (idle) {
            drain_downstream(GST_BASE_SRC(src));
            pauses.drained = true;
        }
    }
    if (!batch) // before the first batch, after a drain or a held one (none at once while flushing)
        batch = core->queue().WaitPop();
    if (!batch)
        return GST_FLOW_FLUSHING;
    if (pauses.drained)
        restart_downstream(GST_BASE_SRC(src));
    pauses.BatchCame(g_get_monotonic_time());
    const size_t size = batch->size();
    Batch* owned = batch.release();
    // The buffer wraps the batch's own bytes: no second copy.
    *out = gst_buffer_new_wrapped_full(GST_MEMORY_FLAG_READONLY, owned->data(), size, 0, size, owned,
                                       free_batch);
    ondrel::MarkHandedOver(owned);
    core->CountPushed(size);
    return GST_FLOW_OK;
}

static void usrc_src_class_init(UsrcSrcClass* klass)
{
    GObjectClass* object_class = G_OBJECT_CLASS(klass);
    GstElementClass* element_class = GST_ELEMENT_CLASS(klass);
    GstBaseSrcClass* base_class = GST_BASE_SRC_CLASS(klass);
    GstPushSrcClass* push_class = GST_PUSH_SRC_CLASS(klass);

    object_class->get_property = usrc_src_get_property;
    object_class->finalize = usrc_src_finalize;
    g_object_class_install_property(
        object_class, PROP_IUSRCSET,
        g_param_spec_pointer(ondrel::usrc::kInterfaceProperty, "IUSRCSet",
                             "The element's control interface (ondrel::usrc::IUSRCSet*)",
                             static_cast<GParamFlags>(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS)));

    gst_element_class_add_static_pad_template(element_class, &src_template);
    gst_element_class_set_static_metadata(
        element_class, "Universal Source", "Source",
        "Live transport stream pushed in by the application through IUSRCSet", "ondrel");
    // The interface version the program checks in the registry before it loads the plugin. A test builds
    // the plugin declaring another one, as a copy of another build would.
#ifdef USRC_DECLARED_INTERFACE_VERSION
    gst_element_class_add_static_metadata(element_class, ondrel::usrc::kInterfaceVersionKey,
                                          USRC_DECLARED_INTERFACE_VERSION);
#else
    gst_element_class_add_metadata(element_class, ondrel::usrc::kInterfaceVersionKey,
                                   std::to_string(ondrel::usrc::kInterfaceVersion).c_str());
#endif
    element_class->change_state = usrc_src_change_state;
    element_class->post_message = usrc_src_post_message;

    base_class->start = usrc_src_start;
    base_class->stop = usrc_src_stop;
    base_class->unlock = usrc_src_unlock;
    base_class->unlock_stop = usrc_src_unlock_stop;
    push_class->create = usrc_src_create;
}

static void usrc_src_init(UsrcSrc* self)
{
    self->core = new UsrcCore;
    ondrel::MarkHandedOver(self);
    gst_base_src_set_live(GST_BASE_SRC(self), TRUE);
    gst_base_src_set_format(GST_BASE_SRC(self), GST_FORMAT_TIME);
    gst_base_src_set_do_timestamp(GST_BASE_SRC(self), TRUE);
}
