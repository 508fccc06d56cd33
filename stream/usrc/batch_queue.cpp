/*
 * Push copies bytes into a pooled batch and puts it at the tail of a ring; the pops take from the
 * head and give out a handle whose release returns the batch to the pool. Queue and pool have a
 * mutex each, and the pool's may be taken while the queue's is held, never the reverse. Handles
 * may outlive the queue, since a batch links to its pool only weakly. A new queue is closed and
 * refuses every Push until SetOpen(true).
 */
#include "stream/usrc/batch_queue.h"

#include <chrono>
#include <cstring>

namespace ondrel::usrc {

// The batches not in use. Every batch made keeps a weak link here; the room for all of them in the free
// list is reserved when a batch is made, so giving one back never allocates.
class BatchPool : public std::enable_shared_from_this<BatchPool> {
public:
    // Only idle batches are freed here; one still held by a consumer is deleted by ReleaseBatch
    // once its link has expired.
    ~BatchPool()
    {
        for (Batch* batch : free_)
            delete batch;
    }

    // A batch with room for `bytes` at least.
    Batch* Take(size_t bytes)
    {
        Batch* batch = nullptr;
        {
            std::lock_guard lock(mutex_);
            if (!free_.empty()) {
                batch = free_.back();
                free_.pop_back();
            }
        }
        // Make locks the mutex itself, so it must be called after the block above has released it.
        if (!batch)
            batch = Make();
        // The vector only grows and its size is the room, not the payload: the bytes in use are
        // counted by size_, and those beyond it are left from earlier uses.
        if (batch->bytes_.size() < bytes)
            batch->bytes_.resize(bytes);
        return batch;
    }

    void Return(Batch* batch)
    {
        std::lock_guard lock(mutex_);
        free_.push_back(batch);
    }

    void Reserve(size_t count, size_t bytes)
    {
        {
            std::lock_guard lock(mutex_);
            for (Batch* batch : free_)
                if (batch->bytes_.size() < bytes)
                    batch->bytes_.resize(bytes);
        }
        // Batches in use count too: with 3 made and a count of 8, five are added.
        while (Made() < count) {
            Batch* batch = Make();
            batch->bytes_.resize(bytes);
            Return(batch);
        }
    }

    size_t Made() const
    {
        std::lock_guard lock(mutex_);
        return made_;
    }

private:
    Batch* Make()
    {
        auto* batch = new Batch;
        // This link works only because the queue creates the pool through make_shared.
        batch->home_ = weak_from_this();
        std::lock_guard lock(mutex_);
        ++made_;
        free_.reserve(made_);
        return batch;
    }

    mutable std::mutex mutex_;
    std::vector<Batch*> free_;
    size_t made_ = 0;
};

void ReleaseBatch(Batch* batch)
{
    if (!batch)
        return;
    // The temporary strong reference keeps the pool alive through Return even if the queue is
    // destroyed at that moment.
    if (std::shared_ptr<BatchPool> pool = batch->home_.lock())
        pool->Return(batch);
    else
        delete batch;
}

BatchQueue::BatchQueue(size_t capacityBytes) : pool_(std::make_shared<BatchPool>()), capacity_(capacityBytes) {}

BatchQueue::~BatchQueue()
{
    // The ring holds raw pointers, so queued batches must go back to the pool before it is let go.
    std::lock_guard lock(mutex_);
    DropAllLocked();
}

void BatchQueue::SetCapacity(size_t bytes)
{
    std::lock_guard lock(mutex_);
    capacity_ = bytes;
}

size_t BatchQueue::Capacity() const
{
    std::lock_guard lock(mutex_);
    return capacity_;
}

void BatchQueue::Reserve(size_t count, size_t bytes)
{
    pool_->Reserve(count, bytes);
    std::lock_guard lock(mutex_);
    if (ring_.size() < count)
        GrowRingLocked(count);
}

// Unrolls the ring so that the oldest batch lands in slot 0: with 4 slots, head_ 3 and 3 batches,
// slots 3, 0, 1 become 0, 1, 2. `slots` must not be below count_.
void BatchQueue::GrowRingLocked(size_t slots)
{
    std::vector<Batch*> larger(slots);
    for (size_t i = 0; i < count_; ++i)
        larger[i] = ring_[(head_ + i) % ring_.size()];
    ring_.swap(larger);
    head_ = 0;
}

size_t BatchQueue::BatchesMade() const { return pool_->Made(); }

bool BatchQueue::Push(const uint8_t* data, size_t length)
{
    {
        // Cheap refusal first, so that a full queue costs no copy.
        std::lock_guard lock(mutex_);
        if (!open_ || queuedBytes_ + length > capacity_)
            return false;
    }
    // The copy is made outside the lock: the consumer is never held up by it.
    Batch* batch = pool_->Take(length);
    batch->size_ = length;
    if (length > 0)
        std::memcpy(batch->data(), data, length);

    std::unique_lock lock(mutex_);
    // Checked again because the queue may have been closed or filled while the lock was free for
    // the copy.
    if (!open_ || queuedBytes_ + length > capacity_) {
        lock.unlock();
        pool_->Return(batch);
        return false;
    }
    // The ring grows from 64 to 128, 256 and so on, which also keeps the modulo below from
    // dividing by zero.
    if (count_ == ring_.size())
        GrowRingLocked(ring_.empty() ? 64 : 2 * ring_.size());
    ring_[(head_ + count_) % ring_.size()] = batch;
    ++count_;
    queuedBytes_ += length;
    // Only a waiting consumer needs a wake-up; one that is busy finds the batch on its next pop.
    if (consumerWaiting_)
        ready_.notify_one();
    return true;
}

BatchHandle BatchQueue::PopLocked()
{
    // Flushing wins over queued data: the batches stay in the ring and can be popped once it is
    // switched off, unless dropped meanwhile.
    if (flushing_)
        return {};
    Batch* batch = ring_[head_];
    head_ = (head_ + 1) % ring_.size();
    --count_;
    queuedBytes_ -= batch->size();
    return BatchHandle(batch);
}

BatchHandle BatchQueue::WaitPop()
{
    std::unique_lock lock(mutex_);
    while (!flushing_ && count_ == 0) {
        // Changed only under the mutex, so Push cannot miss a consumer about to sleep; the loop
        // absorbs spurious wake-ups.
        consumerWaiting_ = true;
        ready_.wait(lock);
        consumerWaiting_ = false;
    }
    return PopLocked();
}

BatchHandle BatchQueue::WaitPopFor(int64_t micros, bool& idle)
{
    idle = false;
    std::unique_lock lock(mutex_);
    // The deadline is fixed once, so early wake-ups do not lengthen the wait.
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(micros);
    while (!flushing_ && count_ == 0) {
        consumerWaiting_ = true;
        const bool timedOut = ready_.wait_until(lock, until) == std::cv_status::timeout;
        consumerWaiting_ = false;
        // A batch that arrives just at the deadline is still delivered. An empty handle with idle
        // false means flushing.
        if (timedOut && !flushing_ && count_ == 0) {
            idle = true;
            return {};
        }
    }
    return PopLocked();
}

void BatchQueue::SetFlushing(bool on)
{
    std::lock_guard lock(mutex_);
    flushing_ = on;
    if (on)
        ready_.notify_all();
}

size_t BatchQueue::SetOpen(bool on)
{
    std::lock_guard lock(mutex_);
    open_ = on;
    return on ? 0 : DropAllLocked();
}

size_t BatchQueue::Clear()
{
    std::lock_guard lock(mutex_);
    return DropAllLocked();
}

size_t BatchQueue::DropAllLocked()
{
    const size_t dropped = queuedBytes_;
    for (; count_ > 0; --count_) {
        pool_->Return(ring_[head_]);
        head_ = (head_ + 1) % ring_.size();
    }
    head_ = 0;
    queuedBytes_ = 0;
    return dropped;
}

size_t BatchQueue::QueuedBytes() const
{
    std::lock_guard lock(mutex_);
    return queuedBytes_;
}

} // namespace ondrel::usrc
