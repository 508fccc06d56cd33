#pragma once
// A bounded queue of byte batches between a producer that must never wait and a consumer that does.
// What does not fit is refused at once; the producer counts it.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

namespace ondrel::usrc {

using Batch = std::vector<uint8_t>;

class BatchQueue {
public:
    explicit BatchQueue(size_t capacityBytes) : capacity_(capacityBytes) {}

    // Largest number of bytes held at once. Lowering it keeps what is already queued.
    void SetCapacity(size_t bytes);
    size_t Capacity() const;

    // Copies the bytes in when the queue is open and they fit; never waits for the consumer.
    // False when the batch was refused.
    bool Push(const uint8_t* data, size_t length);

    // Waits for the next batch; nullptr at once while the queue is flushing.
    std::unique_ptr<Batch> WaitPop();

    // Flushing releases a waiting consumer and keeps WaitPop from waiting until it is switched off.
    void SetFlushing(bool on);

    // Only an open queue accepts batches. Closing it drops what it holds.
    void SetOpen(bool on);

    // Drops everything queued.
    void Clear();

    size_t QueuedBytes() const;

private:
    mutable std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::unique_ptr<Batch>> batches_;
    size_t queuedBytes_ = 0;
    size_t capacity_;
    bool flushing_ = false;
    bool open_ = false;
};

} // namespace ondrel::usrc
