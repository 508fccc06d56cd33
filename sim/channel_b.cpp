/*
 * Plays a byte stream into a bounded ring and hands it to readers, with no thread of its own: the
 * stream advances only when a call asks for it. Such a call takes the mutex, and updateLocked
 * brings in what arrived since lastUpdate_, from the feed or the looped source, through
 * storeLocked. read then drains the ring with takeLocked and sleeps unlocked between tries. A call
 * that changes the rate, source or task state must update first, so that the time already passed
 * is played under the old settings.
 */
#include "channel_b.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace ondrel::sim {

// A capacity of 0 becomes 1, because the ring arithmetic divides by it. pacing_ is built from
// lastUpdate_, so lastUpdate_ must stay declared before it.
ChannelB::ChannelB(Time& time, std::vector<uint8_t> source, uint64_t byteRate, size_t queueCapacity)
    : time_(time), source_(std::move(source)), byteRate_(byteRate), capacity_(std::max<size_t>(queueCapacity, 1)),
      lastUpdate_(time.nowMicros()), pacing_(lastUpdate_)
{
}

// The gap is noted at position kept_, after the last byte stored, so storeLocked must add its
// stored bytes to kept_ before it calls this. Whatever gaps_ gives up is taken off count_ and
// kept_ alike, which preserves kept_ - taken_ == count_.
void ChannelB::loseLocked(uint64_t n)
{
    bytesLost_ += n;
    if (!paced_ || n == 0)
        return;
    // The newest bytes kept since an older loss, if the losses are too many to keep apart, go too.
    const uint64_t alsoLost = gaps_.add(kept_, n, false);
    count_ -= alsoLost;
    kept_ -= alsoLost;
    bytesLost_ += alsoLost;
    pacing_.dropNewest(alsoLost);
}

size_t ChannelB::storeLocked(const uint8_t* data, size_t n)
{
    if (!inTaskRunning_) {
        // Nobody takes the bytes off the chip: its FIFO overflows and the stream is lost meanwhile (the
        // program stopped taking them itself: no loss is noted for it, as no driver would).
        bytesLost_ += n;
        return 0;
    }
    arrived_ += n;
    // The oldest bytes win: with capacity 8 and 6 queued, an arrival of 5 stores 2 and loses the
    // last 3.
    const size_t stored = std::min(n, capacity_ - count_);
    if (stored > 0 && ring_.empty())
        ring_.resize(capacity_); // on the first byte: a bridge whose stream never flows costs nothing
    for (size_t done = 0; done < stored;) {
        // At most two passes, split where the ring wraps: with capacity 8, head_ 6 and count_ 1,
        // the first chunk fills slot 7 and the next starts at slot 0.
        const size_t tail = (head_ + count_) % capacity_;
        const size_t chunk = std::min(stored - done, capacity_ - tail);
        std::memcpy(ring_.data() + tail, data + done, chunk);
        count_ += chunk;
        done += chunk;
    }
    kept_ += stored;
    loseLocked(n - stored);
    return stored;
}

void ChannelB::updateLocked(int64_t now)
{
    const int64_t from = lastUpdate_;
    // Each stretch of time is played once; a second call in the same microsecond adds nothing.
    if (now <= from)
        return;
    lastUpdate_ = now;
    uint64_t stored = 0;
    if (feed_) {
        feed_->deliver(from, now, [this, &stored](const uint8_t* data, size_t n) { stored += storeLocked(data, n); });
    } else if (!source_.empty() && byteRate_ != 0) {
        // The remainder carries over, so frequent calls don't slow the stream. At 1,500,000
        // bytes/s, one microsecond gives 1 byte and leaves 500,000; the next makes 2,000,000,
        // which is 2 bytes.
        const uint64_t total = static_cast<uint64_t>(now - from) * byteRate_ + fraction_;
        fraction_ = total % 1'000'000;
        for (uint64_t left = total / 1'000'000; left > 0;) {
            const size_t chunk = std::min<uint64_t>(left, source_.size() - sourcePos_);
            stored += storeLocked(source_.data() + sourcePos_, chunk);
            // The position moves by the whole chunk even if the ring took less: a free-running
            // source does not wait for the reader.
            sourcePos_ = (sourcePos_ + chunk) % source_.size();
            left -= chunk;
        }
    }
    if (paced_)
        pacing_.arrive(from, now, stored);
}

size_t ChannelB::takeLocked(uint8_t* buffer, size_t n)
{
    // In this mode updateLocked queues nothing, so the ring is bypassed and n is limited only by
    // an empty source.
    if (byteRate_ == 0 && !feed_) {
        // Unlimited rate: straight from the source.
        size_t done = 0;
        while (done < n && !source_.empty()) {
            const size_t chunk = std::min(n - done, source_.size() - sourcePos_);
            std::memcpy(buffer + done, source_.data() + sourcePos_, chunk);
            sourcePos_ = (sourcePos_ + chunk) % source_.size();
            done += chunk;
        }
        bytesRead_ += done;
        return done;
    }
    size_t take = std::min(n, count_);
    // A paced read may not pass the end of what the transfers have brought, nor the next noted
    // loss, even when the ring holds more.
    if (paced_)
        take = static_cast<size_t>(std::min<uint64_t>({take, pacing_.readable(), gaps_.before(taken_)}));
    for (size_t done = 0; done < take;) {
        const size_t chunk = std::min(take - done, capacity_ - head_);
        std::memcpy(buffer + done, ring_.data() + head_, chunk);
        head_ = (head_ + chunk) % capacity_;
        done += chunk;
    }
    count_ -= take;
    bytesRead_ += take;
    taken_ += take;
    pacing_.take(take);
    return take;
}

int64_t ChannelB::arrivalLocked(int64_t now, uint64_t bytes)
{
    if (feed_)
        return feed_->waitFor(now, bytes);
    if (source_.empty() || byteRate_ == 0)
        return -1;
    // Rounded up, so that a sleeper does not wake just short of the last byte: 10 bytes at
    // 3,000,000 bytes/s take 3.33 microseconds and give 4.
    return static_cast<int64_t>((bytes * 1'000'000 + byteRate_ - 1) / byteRate_);
}

bool ChannelB::queueStatus(uint32_t& bytes)
{
    std::lock_guard lock(mutex_);
    const int64_t now = time_.nowMicros();
    if (goneLocked(now))
        return false;
    updateLocked(now);
    // No queue is kept at unlimited rate, so the full capacity is reported as ready.
    if (byteRate_ == 0 && !feed_)
        bytes = static_cast<uint32_t>(capacity_);
    else
        bytes = static_cast<uint32_t>(paced_ ? pacing_.readable() : count_);
    return true;
}

bool ChannelB::read(uint8_t* buffer, uint32_t n, uint32_t& got)
{
    d2xx::StreamGap gap;
    return read(buffer, n, got, gap);
}

// Returns true on a time-out too, with got below n. When the bridge goes during the wait it
// returns false, and got still counts the bytes copied before that. The time-out is sampled once,
// so setTimeouts does not alter a read already waiting.
bool ChannelB::read(uint8_t* buffer, uint32_t n, uint32_t& got, d2xx::StreamGap& gap)
{
    got = 0;
    gap = {};
    std::unique_lock lock(mutex_);
    int64_t now = time_.nowMicros();
    const int64_t deadline = now + static_cast<int64_t>(readTimeoutMs_) * 1000;
    for (;;) {
        if (goneLocked(now))
            return false;
        updateLocked(now);
        // Asked only while nothing has been copied, so the gap reported lies before the first byte
        // of this read.
        if (paced_ && got == 0)
            (void)gaps_.take(taken_, gap);
        got += static_cast<uint32_t>(takeLocked(buffer + got, n - got));
        // With the in-task stopped nothing more can enter the ring, so waiting would be pointless.
        if (got >= n || now >= deadline || !inTaskRunning_)
            return true;
        if (paced_ && got > 0 && gaps_.before(taken_) == 0)
            return true; // as far as the bytes lost
        // Sleep until the missing bytes can have arrived, or the time-out. With pacing, as the driver's
        // reads do: until the transfer that brings them has come back, and at least streamWaitMicros.
        int64_t until = waitLocked(now, n - got);
        if (paced_) {
            // next is an absolute time, while until is a duration; a negative next means no
            // transfer is due, and the wait then runs to the deadline.
            const int64_t next = pacing_.nextTransfer(now, [&](uint64_t b) { return arrivalLocked(now, b); });
            until = std::max(next < 0 ? deadline - now : std::max(until, next - now), d2xx::streamWaitMicros);
        }
        // The deadline is at least 1 microsecond away here, so the bounds are in order, and the
        // minimum of 1 keeps the loop moving in time.
        const int64_t wait = std::clamp<int64_t>(until, 1, deadline - now);
        // Other calls may purge, unplug or change the source during the sleep, so the loop checks
        // everything again afterwards.
        lock.unlock();
        time_.sleepMicros(wait);
        lock.lock();
        now = time_.nowMicros();
    }
}

int64_t ChannelB::waitLocked(int64_t now, uint64_t missing)
{
    if (feed_) {
        const int64_t wait = feed_->waitFor(now, missing);
        // A feed with nothing due gives the largest value, which read cuts down to its deadline.
        return wait < 0 ? std::numeric_limits<int64_t>::max() : wait;
    }
    return byteRate_ ? static_cast<int64_t>((missing * 1'000'000 + byteRate_ - 1) / byteRate_) : 0;
}

bool ChannelB::purgeRx()
{
    std::lock_guard lock(mutex_);
    const int64_t now = time_.nowMicros();
    if (goneLocked(now))
        return false;
    // Bytes due up to now must enter the queue before it is emptied, or the next call would
    // deliver them after the purge. They are not counted as lost.
    updateLocked(now);
    head_ = count_ = 0;
    pacing_.clear(now);
    gaps_.clear();
    // Gap positions are counted in kept_ and taken_, so these restart together with gaps_.
    kept_ = taken_ = 0;
    return true;
}

bool ChannelB::purgeTx()
{
    std::lock_guard lock(mutex_);
    return !goneLocked(time_.nowMicros());
}

bool ChannelB::setTimeouts(uint32_t readMs, uint32_t)
{
    std::lock_guard lock(mutex_);
    if (goneLocked(time_.nowMicros()))
        return false;
    readTimeoutMs_ = readMs;
    return true;
}

bool ChannelB::stopInTask()
{
    std::lock_guard lock(mutex_);
    const int64_t now = time_.nowMicros();
    if (goneLocked(now))
        return false;
    // Bytes that came before the stop still belong in the queue; storeLocked would count them as
    // lost once the flag is false.
    updateLocked(now);
    inTaskRunning_ = false;
    return true;
}

bool ChannelB::restartInTask()
{
    std::lock_guard lock(mutex_);
    const int64_t now = time_.nowMicros();
    if (goneLocked(now))
        return false;
    // The reverse of the stop: the time spent stopped is played while the flag is still false, so
    // its bytes don't appear in the queue.
    updateLocked(now);
    inTaskRunning_ = true;
    return true;
}

bool ChannelB::setLatencyTimer(uint8_t ms)
{
    std::lock_guard lock(mutex_);
    const int64_t now = time_.nowMicros();
    if (goneLocked(now))
        return false;
    updateLocked(now);
    pacing_.setLatencyMs(ms);
    return true;
}

void ChannelB::setUsbPacing(bool on)
{
    std::lock_guard lock(mutex_);
    const int64_t now = time_.nowMicros();
    updateLocked(now);
    paced_ = on;
    pacing_.clear(now);
    pacing_.arrive(now, now, count_); // what is queued now goes out as the chip sends it
}

void ChannelB::setByteRate(uint64_t byteRate)
{
    std::lock_guard lock(mutex_);
    updateLocked(time_.nowMicros());
    byteRate_ = byteRate;
    fraction_ = 0;
}

// Bytes already queued from the former source stay in the ring ahead of the new ones.
void ChannelB::setSource(std::vector<uint8_t> source)
{
    std::lock_guard lock(mutex_);
    updateLocked(time_.nowMicros());
    feed_.reset();
    source_ = std::move(source);
    sourcePos_ = 0;
    fraction_ = 0;
}

// source_ and its position are left in place, so a null feed resumes the loop where it stood.
void ChannelB::setFeed(std::shared_ptr<StreamFeed> feed)
{
    std::lock_guard lock(mutex_);
    updateLocked(time_.nowMicros());
    feed_ = std::move(feed);
}

// Nothing happens at that moment by itself: goneLocked compares the time on each call, and a
// waiting read notices when it wakes.
void ChannelB::unplugAt(int64_t micros)
{
    std::lock_guard lock(mutex_);
    unplugAt_ = micros;
}

void ChannelB::unplug()
{
    std::lock_guard lock(mutex_);
    unplugged_ = true;
}

void ChannelB::replug()
{
    std::lock_guard lock(mutex_);
    const int64_t now = time_.nowMicros();
    // Calls on an absent bridge return before updating, so this plays the whole absence at once;
    // the queue is then emptied of it. The running totals are not reset.
    updateLocked(now);
    unplugged_ = false;
    unplugAt_ = -1;
    // A device that comes back starts empty, its in-task running.
    head_ = count_ = 0;
    pacing_.clear(now);
    gaps_.clear();
    kept_ = taken_ = 0;
    inTaskRunning_ = true;
}

bool ChannelB::gone()
{
    std::lock_guard lock(mutex_);
    return goneLocked(time_.nowMicros());
}

bool ChannelB::bytesArrived(uint64_t& bytes, bool& counted)
{
    std::lock_guard lock(mutex_);
    const int64_t now = time_.nowMicros();
    if (goneLocked(now))
        return false;
    updateLocked(now);
    bytes = arrived_;
    counted = byteRate_ != 0 || feed_ != nullptr;
    return true;
}

uint64_t ChannelB::bytesRead()
{
    std::lock_guard lock(mutex_);
    return bytesRead_;
}

uint64_t ChannelB::bytesLost()
{
    std::lock_guard lock(mutex_);
    updateLocked(time_.nowMicros());
    return bytesLost_;
}

size_t ChannelB::nextSourceOffset()
{
    std::lock_guard lock(mutex_);
    if (source_.empty())
        return 0;
    // Steps back from the next byte to enter by the bytes still queued. With a source of 10,
    // position 3 and 25 queued: (3 + 10 - 5) % 10 = 8. Reducing count_ first keeps the unsigned
    // subtraction from going below zero.
    return (sourcePos_ + source_.size() - count_ % source_.size()) % source_.size();
}

} // namespace ondrel::sim
