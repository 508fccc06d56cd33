#pragma once
// A bounded queue of byte batches between a producer that must never wait and a consumer that does.
// What does not fit is refused at once; the producer counts it.
//
// The batches are reused: a batch the consumer is done with goes back to the queue's pool, and the next
// Push copies into it. The pool only grows while more batches are in use at once than ever before (or a
// batch must hold more bytes than ever before), so a steady stream costs no allocation on the producer's
// side. Reserve() fills the pool ahead for a known batch size.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace ondrel::usrc {

class BatchPool;

// The bytes of one Push. It goes back to its queue's pool when released, or is freed when the queue has
// gone meanwhile.
class Batch {
public:
    uint8_t* data() { return bytes_.data(); }
    const uint8_t* data() const { return bytes_.data(); }
    size_t size() const { return size_; }

private:
    friend class BatchPool;
    friend class BatchQueue;
    friend void ReleaseBatch(Batch* batch);
    std::vector<uint8_t> bytes_; // its capacity is kept from one use to the next
    size_t size_ = 0;
    std::weak_ptr<BatchPool> home_;
};

// Gives a batch back to its pool (any thread).
void ReleaseBatch(Batch* batch);

struct BatchReleaser {
    void operator()(Batch* batch) const { ReleaseBatch(batch); }
};
using BatchHandle = std::unique_ptr<Batch, BatchReleaser>;

class BatchQueue {
public:
    explicit BatchQueue(size_t capacityBytes);
    ~BatchQueue();
    BatchQueue(const BatchQueue&) = delete;
    BatchQueue& operator=(const BatchQueue&) = delete;

    // Largest number of bytes held at once. Lowering it keeps what is already queued.
    void SetCapacity(size_t bytes);
    size_t Capacity() const;
    // Fills the pool with `count` batches of room for `bytes` each, for batches of a known size, and
    // makes room to queue that many.
    void Reserve(size_t count, size_t bytes);

    // Copies the bytes in when the queue is open and they fit; never waits for the consumer.
    // False when the batch was refused.
    bool Push(const uint8_t* data, size_t length);

    // Waits for the next batch; none at once while the queue is flushing.
    BatchHandle WaitPop();
    // The same, waiting at most `micros` (of real time: the consumer is a streaming thread); none then,
    // with `idle` set.
    BatchHandle WaitPopFor(int64_t micros, bool& idle);

    // Flushing releases a waiting consumer and keeps WaitPop from waiting until it is switched off.
    void SetFlushing(bool on);

    // Only an open queue accepts batches. Closing it drops what it holds; returns the bytes dropped.
    size_t SetOpen(bool on);

    // Drops everything queued; returns the bytes dropped.
    size_t Clear();

    size_t QueuedBytes() const;
    // Batches made so far (queued, in use or waiting in the pool).
    size_t BatchesMade() const;

private:
    size_t DropAllLocked();
    // The oldest batch (one is queued), or none while flushing.
    BatchHandle PopLocked();
    void GrowRingLocked(size_t slots);

    std::shared_ptr<BatchPool> pool_;
    mutable std::mutex mutex_;
    std::condition_variable ready_;
    std::vector<Batch*> ring_; // queued batches, oldest at head_; grows only when full
    size_t head_ = 0;
    size_t count_ = 0;
    size_t queuedBytes_ = 0;
    size_t capacity_;
    bool flushing_ = false;
    bool open_ = false;
    bool consumerWaiting_ = false;
};

} // namespace ondrel::usrc
