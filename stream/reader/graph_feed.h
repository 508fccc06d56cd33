#pragma once
// Where the stream reader hands its batches for the playback graph. The reader takes Lock() around each
// hand-over together with its test of GraphRunning, so the graph's owner, which takes the same lock to
// release the graph, never releases it during a hand-over. The program feeds the stream source of the
// playback graph; tests and benchmarks put their own receiver in.
#include "stream/playback/playback_graph.h"

#include <cstdint>
#include <mutex>

namespace ondrel::stream {

class GraphFeed {
public:
    virtual ~GraphFeed() = default;
    virtual std::mutex& Lock() = 0;
    // Both run with Lock() held.
    virtual SourceCallResult SetBuffer(int32_t size) = 0;
    virtual SourceCallResult SendData(const uint8_t* data, int32_t length) = 0;
    // Main thread, without Lock(): stops what a hand-over that answered `released` took out of use.
    virtual void FreeReleased() {}
    // Reader, after Lock() is released: a hand-over has ended (the graph's owner may wait for that).
    virtual void HandOverEnded() {}
};

// The playback graph's stream source, under GraphLock.
class PlaybackGraphFeed final : public GraphFeed {
public:
    std::mutex& Lock() override { return GraphLock; }
    SourceCallResult SetBuffer(int32_t size) override { return UniversalSourceSetBuffer(size); }
    SourceCallResult SendData(const uint8_t* data, int32_t length) override
    {
        return UniversalSourceSendData(data, length);
    }
    void FreeReleased() override { FreeStoppedGraph(); }
    void HandOverEnded() override { NotifyHandOverEnded(); }
};

} // namespace ondrel::stream
