// The stream source element "usrcsrc", loaded from the plugin built here through the registry.
#include "stream/usrc/batch_queue.h"
#include "stream/usrc/usrc_set.h"

#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "hardware/clock.h"
#include "stream/playback/ts_feed.h"

using ondrel::testing::WaitFor;
using ondrel::usrc::IUSRCSet;

namespace {

using Bytes = std::vector<uint8_t>;

// usrcsrc into an appsink that keeps at most maxBuffers and then holds the stream up.
class UsrcPipeline {
public:
    explicit UsrcPipeline(unsigned maxBuffers = 0, bool linked = true)
    {
        gst_init(nullptr, nullptr);
        pipeline_ = gst_pipeline_new(nullptr);
        gst_object_ref_sink(pipeline_);
        source_ = gst_element_factory_make(ondrel::usrc::kFactoryName, nullptr);
        if (!source_)
            return;
        gst_bin_add(GST_BIN(pipeline_), source_);
        if (linked) {
            sink_ = gst_element_factory_make("appsink", nullptr);
            g_object_set(sink_, "sync", FALSE, "async", FALSE, "max-buffers", maxBuffers, "drop", FALSE, nullptr);
            gst_bin_add(GST_BIN(pipeline_), sink_);
            gst_element_link(source_, sink_);
        }
        gpointer control = nullptr;
        g_object_get(source_, ondrel::usrc::kInterfaceProperty, &control, nullptr);
        set_ = static_cast<IUSRCSet*>(control);
    }
    ~UsrcPipeline() { Release(); }

    // The element was made (its plugin was found) and gave its interface.
    bool Made() const { return set_ != nullptr; }

    void Release()
    {
        if (!pipeline_)
            return;
        gst_element_set_state(pipeline_, GST_STATE_NULL);
        gst_object_unref(pipeline_);
        pipeline_ = nullptr;
        set_ = nullptr;
    }

    bool State(GstState state)
    {
        return gst_element_set_state(pipeline_, state) != GST_STATE_CHANGE_FAILURE &&
               gst_element_get_state(pipeline_, nullptr, nullptr, 5 * GST_SECOND) != GST_STATE_CHANGE_FAILURE;
    }

    // Pulls what the source has pushed until bytes have arrived or nothing more comes.
    Bytes Pull(size_t bytes, GstCaps** caps = nullptr, bool* stamped = nullptr)
    {
        Bytes out;
        while (out.size() < bytes) {
            GstSample* sample = gst_app_sink_try_pull_sample(GST_APP_SINK(sink_), 5 * GST_SECOND);
            if (!sample)
                break;
            GstBuffer* buffer = gst_sample_get_buffer(sample);
            if (caps && !*caps)
                *caps = gst_caps_ref(gst_sample_get_caps(sample));
            if (stamped)
                *stamped = GST_BUFFER_PTS_IS_VALID(buffer);
            GstMapInfo map;
            gst_buffer_map(buffer, &map, GST_MAP_READ);
            out.insert(out.end(), map.data, map.data + map.size);
            gst_buffer_unmap(buffer, &map);
            gst_sample_unref(sample);
        }
        return out;
    }

    GstElement* pipeline_ = nullptr;
    GstElement* source_ = nullptr;
    GstElement* sink_ = nullptr;
    IUSRCSet* set_ = nullptr;
};

Bytes Pattern(size_t size, uint8_t seed)
{
    Bytes b(size);
    for (size_t i = 0; i < size; ++i)
        b[i] = uint8_t(seed * 31 + i * 7 + (i >> 8));
    return b;
}

} // namespace

TEST(UsrcSrc, IsFoundThroughTheRegistryInTheBuiltPlugin)
{
    gst_init(nullptr, nullptr);
    GstElementFactory* factory = gst_element_factory_find("usrcsrc");
    ASSERT_NE(factory, nullptr) << "GST_PLUGIN_PATH must name the build's plugin folder";
    EXPECT_STREQ(gst_element_factory_get_metadata(factory, GST_ELEMENT_METADATA_LONGNAME), "Universal Source");
    GstPlugin* plugin = gst_plugin_feature_get_plugin(GST_PLUGIN_FEATURE(factory));
    ASSERT_NE(plugin, nullptr);
    EXPECT_NE(std::string(gst_plugin_get_filename(plugin)).find("libgstusrc.so"), std::string::npos);
    gst_object_unref(plugin);
    gst_object_unref(factory);
}

TEST(UsrcSrc, BytesLeaveInOrderAndUnchangedAsLiveTransportStream)
{
    UsrcPipeline p;
    ASSERT_TRUE(p.Made());
    ASSERT_TRUE(p.State(GST_STATE_PLAYING));
    Bytes sent;
    for (int blocks : {1, 2, 10, 30, 7, 3}) {
        const Bytes batch = Pattern(size_t(blocks) * ondrel::testing::kBlockSize, uint8_t(blocks));
        ASSERT_TRUE(p.set_->SendData(batch.data(), int32_t(batch.size())));
        sent.insert(sent.end(), batch.begin(), batch.end());
    }
    GstCaps* caps = nullptr;
    bool stamped = false;
    EXPECT_EQ(p.Pull(sent.size(), &caps, &stamped), sent);
    ASSERT_NE(caps, nullptr);
    GstCaps* expected = gst_caps_from_string("video/mpegts, systemstream=(boolean)true, packetsize=(int)188");
    EXPECT_TRUE(gst_caps_is_equal(caps, expected)) << gst_caps_to_string(caps);
    gst_caps_unref(expected);
    gst_caps_unref(caps);
    EXPECT_TRUE(stamped);

    GstQuery* latency = gst_query_new_latency();
    ASSERT_TRUE(gst_element_query(p.source_, latency));
    gboolean live = FALSE;
    gst_query_parse_latency(latency, &live, nullptr, nullptr);
    EXPECT_TRUE(live);
    gst_query_unref(latency);

    const ondrel::usrc::UsrcCounters counters = p.set_->GetCounters();
    EXPECT_EQ(counters.bytesQueued, sent.size());
    EXPECT_EQ(counters.bytesPushed, sent.size());
    EXPECT_EQ(counters.bytesDropped, 0u);
}

// With the output held up, SendData returns at once every time: what does not fit is dropped whole and
// counted, and what was taken comes out in order once the output moves again.
TEST(UsrcSrc, AStalledOutputNeverHoldsTheCallerUp)
{
    UsrcPipeline p(1);
    ASSERT_TRUE(p.Made());
    ASSERT_TRUE(p.State(GST_STATE_PLAYING));
    const size_t batchSize = 10 * ondrel::testing::kBlockSize;
    const int batches = 400;  // about 5 MB, far beyond the queue
    // Each batch: its number in its first two bytes, then a filling of its own (the numbers run past
    // 255, and the queue may take batches again after a late start of the output).
    auto batchNumbered = [&](int i) {
        Bytes batch(batchSize, uint8_t(i * 7 + 1));
        batch[0] = uint8_t(i >> 8);
        batch[1] = uint8_t(i);
        return batch;
    };
    for (int i = 0; i < batches; ++i) {
        const Bytes batch = batchNumbered(i);
        ASSERT_TRUE(p.set_->SendData(batch.data(), int32_t(batch.size())));
    }
    const ondrel::usrc::UsrcCounters counters = p.set_->GetCounters();
    EXPECT_EQ(counters.bytesQueued + counters.bytesDropped, size_t(batches) * batchSize);
    EXPECT_GT(counters.batchesDropped, 0u);
    EXPECT_EQ(counters.bytesDropped, counters.batchesDropped * batchSize);
    EXPECT_LE(counters.bytesQueued, size_t(ondrel::usrc::kDefaultQueueBytes) + 4 * batchSize);

    const Bytes out = p.Pull(counters.bytesQueued);
    ASSERT_EQ(out.size(), counters.bytesQueued);
    int last = -1;
    for (size_t at = 0; at < out.size(); at += batchSize) {
        const int number = out[at] << 8 | out[at + 1];
        EXPECT_GT(number, last) << "batches out of order";
        last = number;
        EXPECT_EQ(Bytes(out.begin() + long(at), out.begin() + long(at + batchSize)), batchNumbered(number));
    }
}

TEST(UsrcSrc, SetBufferSizesTheQueueAndIsNotNeeded)
{
    const size_t batchSize = 30 * ondrel::testing::kBlockSize;
    auto queuedWith = [&](int32_t announced) -> uint64_t {
        UsrcPipeline p(1);
        EXPECT_TRUE(p.Made());
        if (!p.Made())
            return 0;
        if (announced > 0) {
            EXPECT_TRUE(p.set_->SetBuffer(announced));
        }
        EXPECT_TRUE(p.State(GST_STATE_PLAYING));
        const Bytes batch(batchSize, 0x47);
        for (int i = 0; i < 200; ++i)
            EXPECT_TRUE(p.set_->SendData(batch.data(), int32_t(batch.size())));
        return p.set_->GetCounters().bytesQueued;
    };
    const uint64_t plain = queuedWith(0);
    const uint64_t announced = queuedWith(int32_t(batchSize));
    EXPECT_GE(plain, uint64_t(ondrel::usrc::kDefaultQueueBytes) - batchSize);
    EXPECT_GE(announced, uint64_t(ondrel::usrc::kQueuedBatches) * batchSize - batchSize);
    EXPECT_GT(announced, plain);

    UsrcPipeline p;
    ASSERT_TRUE(p.Made());
    EXPECT_FALSE(p.set_->SetBuffer(0));
    EXPECT_FALSE(p.set_->SetBuffer(-1316));
}

// Every byte SendData took in is accounted for once the element has stopped: it left the output pad or
// was flushed from the queue by the stop.
TEST(UsrcSrc, EveryByteTakenInIsCountedAfterAStop)
{
    UsrcPipeline p(1); // the output holds one buffer, then stalls: bytes stay queued
    ASSERT_TRUE(p.Made());
    ASSERT_TRUE(p.State(GST_STATE_PLAYING));
    const Bytes batch(13160, 0x47);
    for (int i = 0; i < 50; ++i)
        ASSERT_TRUE(p.set_->SendData(batch.data(), int32_t(batch.size())));
    ASSERT_TRUE(p.State(GST_STATE_READY));
    const ondrel::usrc::UsrcCounters c = p.set_->GetCounters();
    EXPECT_EQ(c.bytesQueued + c.bytesDropped, 50u * batch.size());
    EXPECT_GT(c.bytesFlushed, 0u);
    EXPECT_EQ(c.bytesQueued, c.bytesPushed + c.bytesFlushed);
}

// The queue's batches are made once and reused; one still in use when its queue goes is freed with it.
TEST(BatchQueue, BatchesAreReusedAndMayOutliveTheirQueue)
{
    using ondrel::usrc::BatchHandle;
    using ondrel::usrc::BatchQueue;
    auto queue = std::make_unique<BatchQueue>(1 << 20);
    queue->SetOpen(true);
    const Bytes bytes = Pattern(13160, 5);
    for (int round = 0; round < 100; ++round) {
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(queue->Push(bytes.data(), bytes.size()));
        for (int i = 0; i < 3; ++i) {
            BatchHandle batch = queue->WaitPop();
            ASSERT_TRUE(batch);
            ASSERT_EQ(Bytes(batch->data(), batch->data() + batch->size()), bytes);
        }
    }
    EXPECT_EQ(queue->BatchesMade(), 3u);
    queue->Reserve(40, 13160);
    EXPECT_EQ(queue->BatchesMade(), 40u);
    for (int i = 0; i < 40; ++i)
        ASSERT_TRUE(queue->Push(bytes.data(), bytes.size()));
    EXPECT_EQ(queue->BatchesMade(), 40u);

    // What stopping drops is said in bytes.
    EXPECT_EQ(queue->Clear(), 40u * bytes.size());
    ASSERT_TRUE(queue->Push(bytes.data(), 1316));
    EXPECT_EQ(queue->SetOpen(false), 1316u);
    EXPECT_FALSE(queue->Push(bytes.data(), 1316));

    queue->SetOpen(true);
    ASSERT_TRUE(queue->Push(bytes.data(), bytes.size()));
    BatchHandle kept = queue->WaitPop();
    queue.reset();
    EXPECT_EQ(kept->data()[7], bytes[7]);
    kept.reset(); // freed, not returned to a pool that has gone
}

TEST(UsrcSrc, UnusableArgumentsAreRefused)
{
    UsrcPipeline p;
    ASSERT_TRUE(p.Made());
    ASSERT_TRUE(p.State(GST_STATE_PLAYING));
    const Bytes batch(1316, 0x47);
    EXPECT_FALSE(p.set_->SendData(nullptr, 1316));
    EXPECT_FALSE(p.set_->SendData(batch.data(), -1));
    EXPECT_TRUE(p.set_->SendData(nullptr, 0));
    EXPECT_TRUE(p.set_->SendData(batch.data(), 0));
    EXPECT_EQ(p.set_->GetCounters().bytesQueued, 0u);
}

TEST(UsrcSrc, BytesComingWhileNotPlayingAreDroppedAndCounted)
{
    UsrcPipeline p;
    ASSERT_TRUE(p.Made());
    const Bytes batch = Pattern(2632, 1);
    for (GstState state : {GST_STATE_NULL, GST_STATE_READY, GST_STATE_PAUSED}) {
        ASSERT_TRUE(p.State(state));
        EXPECT_TRUE(p.set_->SendData(batch.data(), int32_t(batch.size())));
    }
    EXPECT_EQ(p.set_->GetCounters().bytesDropped, 3 * batch.size());
    ASSERT_TRUE(p.State(GST_STATE_PLAYING));
    EXPECT_TRUE(p.set_->SendData(batch.data(), int32_t(batch.size())));
    EXPECT_EQ(p.Pull(batch.size()), batch);  // nothing stale before it
}

TEST(UsrcSrc, AFailedOutputMakesSendDataFail)
{
    UsrcPipeline p(0, false);  // nothing after the source: its push finds no peer
    ASSERT_TRUE(p.Made());
    ASSERT_TRUE(p.State(GST_STATE_PLAYING));
    const Bytes batch(1316, 0x47);
    EXPECT_TRUE(WaitFor([&] { return !p.set_->SendData(batch.data(), int32_t(batch.size())); }, 5000));
}

TEST(UsrcSrc, CanBeReleasedBetweenAnyTwoCalls)
{
    const Bytes batch = Pattern(13160, 3);
    for (GstState state : {GST_STATE_NULL, GST_STATE_READY, GST_STATE_PAUSED, GST_STATE_PLAYING}) {
        for (unsigned stall : {0u, 1u}) {
            UsrcPipeline p(stall);
            ASSERT_TRUE(p.Made());
            ASSERT_TRUE(p.State(state));
            EXPECT_TRUE(p.set_->SetBuffer(13160));
            for (int i = 0; i < 50; ++i)
                EXPECT_TRUE(p.set_->SendData(batch.data(), int32_t(batch.size())));
            p.Release();  // with bytes queued, in flight, or a streaming thread waiting for them
        }
    }
}

// One thread feeds while another moves the element through its states, as the PID change does.
TEST(UsrcSrc, FeedingWhileTheStateChangesIsSafe)
{
    UsrcPipeline p(2);
    ASSERT_TRUE(p.Made());
    std::atomic<bool> stop{false};
    std::atomic<long> calls{0};
    std::thread feeder([&] {
        const Bytes batch = Pattern(13160, 9);
        while (!stop) {
            p.set_->SendData(batch.data(), int32_t(batch.size()));
            ++calls;
        }
    });
    // The feeder is under way before the states change (a loaded machine may start it late).
    const bool feeding = WaitFor([&] { return calls.load() > 0; }, 10000);
    for (int round = 0; round < 20 && feeding; ++round) {
        for (GstState state : {GST_STATE_PLAYING, GST_STATE_PAUSED, GST_STATE_READY})
            EXPECT_TRUE(p.State(state)); // not ASSERT: the feeder must be joined
    }
    stop = true;
    feeder.join();
    EXPECT_TRUE(feeding);
}

// A stop of the stream ends it downstream (so that the last pictures and sound come out) unless
// downstream answers the element's question that it should hold: the playback graph does until its video
// has shown a picture. The stream then simply goes on when bytes come again.
TEST(UsrcSrc, AStopEndsTheStreamDownstreamUnlessDownstreamHoldsIt)
{
    struct Watch {
        std::atomic<bool> hold{true};
        std::atomic<int> asked{0};
        std::atomic<int> ends{0};
    } watch;
    UsrcPipeline p;
    ASSERT_TRUE(p.Made());
    GstPad* output = gst_element_get_static_pad(p.source_, "src");
    gst_pad_add_probe(
        output, GST_PAD_PROBE_TYPE_QUERY_DOWNSTREAM,
        [](GstPad*, GstPadProbeInfo* info, gpointer data) {
            auto& w = *static_cast<Watch*>(data);
            GstQuery* query = GST_PAD_PROBE_INFO_QUERY(info);
            const GstStructure* asked = gst_query_get_structure(query);
            if (GST_QUERY_TYPE(query) != GST_QUERY_CUSTOM || !asked ||
                !gst_structure_has_name(asked, ondrel::usrc::kDrainQueryName))
                return GST_PAD_PROBE_OK;
            ++w.asked;
            gst_structure_set(gst_query_writable_structure(query), ondrel::usrc::kDrainHoldField, G_TYPE_BOOLEAN,
                              gboolean(w.hold.load()), nullptr);
            return GST_PAD_PROBE_HANDLED;
        },
        &watch, nullptr);
    gst_pad_add_probe(
        output, GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM,
        [](GstPad*, GstPadProbeInfo* info, gpointer data) {
            if (GST_EVENT_TYPE(GST_PAD_PROBE_INFO_EVENT(info)) == GST_EVENT_EOS)
                ++static_cast<Watch*>(data)->ends;
            return GST_PAD_PROBE_OK;
        },
        &watch, nullptr);
    gst_object_unref(output);
    ASSERT_TRUE(p.State(GST_STATE_PLAYING));

    const auto feed = [&](int batches, uint8_t seed) {
        Bytes sent;
        for (int i = 0; i < batches; ++i) {
            const Bytes batch = Pattern(2 * ondrel::testing::kBlockSize, uint8_t(seed + i));
            EXPECT_TRUE(p.set_->SendData(batch.data(), int32_t(batch.size())));
            sent.insert(sent.end(), batch.begin(), batch.end());
        }
        EXPECT_EQ(p.Pull(sent.size()), sent);
    };
    // Three batches in a row teach the element the stream's pauses; then it stops for twice the idle limit.
    feed(3, 1);
    ASSERT_TRUE(WaitFor([&] { return watch.asked > 0; }, 30000)) << "hung: the element never asked";
    ondrel::currentClock().sleepMicros(ondrel::usrc::kDrainAfterIdleMicros);
    EXPECT_EQ(watch.ends.load(), 0) << "ended although held";
    EXPECT_EQ(watch.asked.load(), 1) << "a held stop is asked about once";
    feed(1, 10); // goes on as before, with nothing to restart

    watch.hold = false;
    feed(3, 20);
    EXPECT_TRUE(WaitFor([&] { return watch.ends > 0; }, 30000)) << "hung: the stream was never ended";
    EXPECT_EQ(watch.ends.load(), 1);
    EXPECT_EQ(watch.asked.load(), 2);
}
