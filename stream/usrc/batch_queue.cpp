#include "stream/usrc/batch_queue.h"

#include <cstring>

namespace ondrel::usrc {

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

bool BatchQueue::Push(const uint8_t* data, size_t length)
{
    {
        // Cheap refusal first, so that a full queue costs no allocation.
        std::lock_guard lock(mutex_);
        if (!open_ || queuedBytes_ + length > capacity_)
            return false;
    }
    // The copy is made outside the lock: the consumer is never held up by it.
    auto batch = std::make_unique<Batch>(length);
    if (length > 0)
        std::memcpy(batch->data(), data, length);

    std::lock_guard lock(mutex_);
    if (!open_ || queuedBytes_ + length > capacity_)
        return false;
    queuedBytes_ += length;
    batches_.push_back(std::move(batch));
    ready_.notify_one();
    return true;
}

std::unique_ptr<Batch> BatchQueue::WaitPop()
{
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [this] { return flushing_ || !batches_.empty(); });
    if (flushing_)
        return nullptr;
    auto batch = std::move(batches_.front());
    batches_.pop_front();
    queuedBytes_ -= batch->size();
    return batch;
}

void BatchQueue::SetFlushing(bool on)
{
    std::lock_guard lock(mutex_);
    flushing_ = on;
    if (on)
        ready_.notify_all();
}

void BatchQueue::SetOpen(bool on)
{
    std::lock_guard lock(mutex_);
    open_ = on;
    if (!on) {
        batches_.clear();
        queuedBytes_ = 0;
    }
}

void BatchQueue::Clear()
{
    std::lock_guard lock(mutex_);
    batches_.clear();
    queuedBytes_ = 0;
}

size_t BatchQueue::QueuedBytes() const
{
    std::lock_guard lock(mutex_);
    return queuedBytes_;
}

} // namespace ondrel::usrc
