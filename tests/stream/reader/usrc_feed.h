#pragma once
// The real stream source element as the reader's graph: "usrcsrc ! fakesink", fed through its IUSRCSet
// like the playback graph's source, without the decoders. Needs GStreamer started and the build's plugin
// folder on GST_PLUGIN_PATH (or scanned).
#include "stream/reader/graph_feed.h"
#include "stream/usrc/usrc_set.h"

#include <mutex>

typedef struct _GstElement GstElement;

namespace ondrel::testing {

class UsrcFakesinkFeed final : public stream::GraphFeed {
public:
    UsrcFakesinkFeed();
    ~UsrcFakesinkFeed() override;
    UsrcFakesinkFeed(const UsrcFakesinkFeed&) = delete;
    UsrcFakesinkFeed& operator=(const UsrcFakesinkFeed&) = delete;

    // The element was made and plays.
    bool Ready() const { return set_ != nullptr; }
    usrc::UsrcCounters Counters() const { return set_->GetCounters(); }

    std::mutex& Lock() override { return lock_; }
    stream::SourceCallResult SetBuffer(int32_t size) override;
    stream::SourceCallResult SendData(const uint8_t* data, int32_t length) override;

    // Hand-overs so far (under Lock()).
    uint64_t handOvers = 0;

private:
    GstElement* pipeline_ = nullptr;
    usrc::IUSRCSet* set_ = nullptr;
    std::mutex lock_;
};

} // namespace ondrel::testing
