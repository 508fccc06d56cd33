#pragma once
// Control interface of the stream source element "usrcsrc", through which the receiver pushes
// transport-stream bytes into its playback graph. The element hands out a pointer to it through its
// read-only property "iusrcset"; the pointer lives as long as the element.
#include <cstdint>

namespace ondrel::usrc {

// Factory name of the element in the GStreamer registry.
inline constexpr const char* kFactoryName = "usrcsrc";
// Pointer property that yields the element's IUSRCSet.
inline constexpr const char* kInterfaceProperty = "iusrcset";

// The version of the C++ interface below (IUSRCSet and UsrcCounters): a program and a plugin agree on it
// or the program does not use the plugin. Raise it whenever either changes in any way (a method, its
// order or arguments, a field of the counters). A plugin declares it in its element's metadata under
// kInterfaceVersionKey, which the GStreamer registry records when it scans the file: a program reads it
// there before the plugin is loaded into the process, and a plugin built before the version existed
// declares none.
inline constexpr int kInterfaceVersion = 2;
inline constexpr const char* kInterfaceVersionKey = "ondrel-interface-version";
// Batches queued when SetBuffer was never called.
inline constexpr int64_t kDefaultQueueBytes = 1 << 20;
// The queue holds this many batches of the size announced by SetBuffer (at least kDefaultQueueBytes).
inline constexpr int64_t kQueuedBatches = 32;
// Batches of the announced size made ahead besides those the queue can hold: those on their way
// downstream.
inline constexpr int64_t kBatchesInFlight = 8;

// No batch for this long (or four times the longest pause between two batches in a row, when that is
// longer; once two pauses are known) ends the stream downstream, so that its last pictures and sound are
// shown; the next batch starts it again.
inline constexpr int64_t kDrainAfterIdleMicros = 1'000'000;

// Before it ends the stream downstream the element asks whether it may: a custom downstream query of
// this structure name on its output pad. An answer with the boolean field kDrainHoldField true keeps the
// stream going (no end, nothing to restart); no answer, or false, lets the drain go ahead. The playback
// graph holds it while its video has shown no picture: ending a stream whose video decoder has not yet
// been given a key frame leaves the decoding unable to start when the stream comes back.
inline constexpr const char* kDrainQueryName = "ondrel-usrc-may-drain";
inline constexpr const char* kDrainHoldField = "hold";

// Every byte SendData takes in is queued or dropped; every byte queued leaves the output pad, or is
// flushed when the element stops, or is still queued.
struct UsrcCounters {
    uint64_t bytesQueued = 0;     // taken in by SendData
    uint64_t bytesDropped = 0;    // refused: queue full, or the element not playing
    uint64_t batchesDropped = 0;
    uint64_t bytesPushed = 0;     // gone out of the output pad
    uint64_t bytesFlushed = 0;    // queued, then dropped from the queue when the element stopped
};
static_assert(sizeof(UsrcCounters) == 5 * sizeof(uint64_t), "the counters changed: raise kInterfaceVersion");

class IUSRCSet {
public:
    // The element's counters.
    virtual UsrcCounters GetCounters() const = 0;

    // Announces the size of the batches SendData will get; the queue is sized after it and its batches
    // are made at once. False for a size below 1.
    virtual bool SetBuffer(int32_t size) = 0;

    // Queues a copy of the bytes for the output pad, where they leave in order and unchanged. Never
    // waits: a batch that does not fit, or that comes while the element is not playing, is dropped
    // and counted. False when the arguments are unusable or the element's output has failed (the
    // elements after it refused the data for good).
    virtual bool SendData(const uint8_t* data, int32_t length) = 0;

protected:
    ~IUSRCSet() = default;
};

} // namespace ondrel::usrc
