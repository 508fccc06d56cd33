#include "ftdi_async_receive_queue.h"

#include "ftdi_packets.h"
#include "ftdi_status.h"
#include "hardware/clock.h"

#include <sys/time.h>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace ondrel::d2xx {

namespace {

constexpr uint32_t fewestTransfers = 2;
constexpr uint32_t mostTransfers = 1024;
// One wait of a drain (it waits again until the drain's limit).
constexpr int64_t drainStepMicros = 100'000;
// The stream's rate is measured over about this long.
constexpr int64_t rateWindowMicros = 1'000'000;

} // namespace

AsyncReceiveQueue::AsyncReceiveQueue(Usb usb, Events events, uint32_t transferBytes)
    : usb_(usb), events_(events), ring_(events == Events::ownThread ? streamRingBytes : 2 * callerQueuedBytes)
{
    setTransferSize(transferBytes);
    if (events_ != Events::ownThread)
        return;
    eventThread_ = std::thread([this] { runEvents(); });
    // Ready once the thread is waiting for events (a moment; bounded in case libusb never says so).
    for (int i = 0; i < 10'000 && !libusb_event_handler_active(usb_.context); ++i)
        std::this_thread::sleep_for(std::chrono::microseconds(100));
}

AsyncReceiveQueue::~AsyncReceiveQueue()
{
    endEventThread();
    std::lock_guard lock(mutex_);
    freeSlotsLocked();
}

void AsyncReceiveQueue::runEvents()
{
    std::atomic_ref<int> end(endEvents_);
    while (end.load() == 0) {
        const int rc = libusb_handle_events_completed(usb_.context, &endEvents_);
        if (rc < 0 && rc != LIBUSB_ERROR_INTERRUPTED && end.load() == 0) {
            {
                std::lock_guard lock(mutex_);
                failure_ = transferStatus(rc);
            }
            // Not a loop that spins: whatever failed is tried again a little later.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
}

void AsyncReceiveQueue::endEventThread()
{
    if (!eventThread_.joinable())
        return;
    std::atomic_ref<int>(endEvents_).store(1);
    libusb_interrupt_event_handler(usb_.context);
    eventThread_.join();
}

bool AsyncReceiveQueue::stopped() const
{
    std::lock_guard lock(mutex_);
    return stopped_;
}

uint32_t AsyncReceiveQueue::size() const
{
    std::lock_guard lock(mutex_);
    return ring_.size();
}

uint32_t AsyncReceiveQueue::transfersInFlight() const
{
    std::lock_guard lock(mutex_);
    return inFlight_;
}

uint32_t AsyncReceiveQueue::transferBytes() const
{
    std::lock_guard lock(mutex_);
    return transferBytes_;
}

uint64_t AsyncReceiveQueue::bytesDropped() const
{
    std::lock_guard lock(mutex_);
    return dropped_;
}

void AsyncReceiveQueue::setTransferSize(uint32_t bytes)
{
    const uint32_t packet = std::max(usb_.packetSize, 64u);
    const uint32_t rounded = std::max<uint32_t>(1, (bytes + packet - 1) / packet) * packet;
    {
        std::lock_guard lock(mutex_);
        if (rounded == transferBytes_ && !slots_.empty())
            return;
    }
    cancelAndDrain(true);
    std::lock_guard lock(mutex_);
    freeSlotsLocked();
    transferBytes_ = rounded;
    payloadPerTransfer_ = static_cast<uint32_t>(payloadOfPackets(rounded / packet, packet));
    makeSlotsLocked();
}

void AsyncReceiveQueue::makeSlotsLocked()
{
    const uint32_t queued = events_ == Events::ownThread ? queuedBytes : callerQueuedBytes;
    const uint32_t count = std::clamp(queued / transferBytes_, fewestTransfers, mostTransfers);
    while (slots_.size() < count) {
        libusb_transfer* transfer = libusb_alloc_transfer(0);
        if (!transfer)
            break; // fewer transfers; none at all is reported by every call
        auto slot = std::make_unique<Slot>();
        slot->owner = this;
        slot->transfer = transfer;
        slot->buffer.resize(transferBytes_);
        slots_.push_back(std::move(slot));
    }
}

void AsyncReceiveQueue::freeSlotsLocked()
{
    for (auto& slot : slots_) {
        if (slot->inFlight) {
            // A transfer that never came back may still be written by libusb: it and its buffer are
            // left allocated, and its completion, should it come, is ignored.
            slot->owner = nullptr;
            (void)slot.release();
            continue;
        }
        libusb_free_transfer(slot->transfer);
    }
    slots_.clear();
    inFlight_ = 0;
}

void LIBUSB_CALL AsyncReceiveQueue::onTransferDone(libusb_transfer* transfer)
{
    auto* slot = static_cast<Slot*>(transfer->user_data);
    if (AsyncReceiveQueue* owner = slot->owner.load())
        owner->finished(*slot);
}

void AsyncReceiveQueue::finished(Slot& slot)
{
    const int64_t now = currentClock().nowMicros();
    std::lock_guard lock(mutex_);
    if (slot.owner.load() != this)
        return; // abandoned meanwhile
    if (events_ == Events::ownThread && !draining_) {
        if (lastBackAt_ >= 0)
            checkAwayLocked(now - lastBackAt_);
        lastBackAt_ = now;
    }
    slot.inFlight = false;
    --inFlight_;
    std::atomic_ref<int>(cameBack_).store(1);
    libusb_transfer* transfer = slot.transfer;
    switch (transfer->status) {
    case LIBUSB_TRANSFER_COMPLETED:
    case LIBUSB_TRANSFER_CANCELLED: // what came before the cancellation is the stream's too
    case LIBUSB_TRANSFER_TIMED_OUT: {
        const int length = std::max(transfer->actual_length, 0);
        const auto bytes = static_cast<uint32_t>(stripStatusBytes(slot.buffer.data(), static_cast<size_t>(length), usb_.packetSize));
        arrived_->fetch_add(bytes, std::memory_order_relaxed);
        if (dropInFlight_)
            break;
        keepLocked(slot.buffer.data(), bytes, now);
        if (overrunAfter_ != 0 && slot.sequence == overrunAfter_) {
            // The last transfer that waited while the event thread was away: the chip's buffer kept what
            // came after it, then lost the rest.
            if (length == static_cast<int>(slot.buffer.size())) {
                chipGapDue_ = true;
                chipGapAt_ = kept_ + chipBufferBytes;
            }
            overrunAfter_ = 0;
        }
        break;
    }
    case LIBUSB_TRANSFER_NO_DEVICE:
        gone_ = true;
        break;
    default:
        failure_ = status::ioError;
        break;
    }
    // With a thread of its own the transfer waits on the chip again at once.
    if (events_ == Events::ownThread)
        (void)submitLocked(slot);
}

double AsyncReceiveQueue::rateLocked() const
{
    if (bytesPerMicro_ > 0)
        return bytesPerMicro_;
    // The first second is not over: what came so far, once it spans a little while.
    constexpr int64_t shortest = 50'000;
    if (rateSince_ < 0 || lastKeptAt_ - rateSince_ < shortest)
        return 0;
    return static_cast<double>(rateBytes_) / static_cast<double>(lastKeptAt_ - rateSince_);
}

void AsyncReceiveQueue::checkAwayLocked(int64_t away)
{
    // The transfers waiting when the thread last ran (this one among them) and the chip's buffer hold
    // this much; at the stream's rate the time away brought more.
    const double rate = rateLocked();
    const double held = static_cast<double>(inFlight_) * payloadPerTransfer_ + chipBufferBytes;
    const double came = rate * static_cast<double>(away);
    if (overrunAfter_ != 0 || rate <= 0 || came <= held)
        return;
    overrunAfter_ = sequence_;
    overrunBytes_ = static_cast<uint64_t>(std::llround(came - held));
}

void AsyncReceiveQueue::forgetTimesLocked()
{
    lastBackAt_ = -1;
    overrunAfter_ = 0;
    chipGapDue_ = false;
}

void AsyncReceiveQueue::keepLocked(const uint8_t* data, uint32_t n, int64_t now)
{
    if (rateSince_ < 0)
        rateSince_ = now;
    rateBytes_ += n;
    lastKeptAt_ = now;
    if (now - rateSince_ >= rateWindowMicros) {
        bytesPerMicro_ = static_cast<double>(rateBytes_) / static_cast<double>(now - rateSince_);
        rateSince_ = now;
        rateBytes_ = 0;
    }
    if (n == 0)
        return;
    if (ring_.room() < n) {
        // The reader has not kept up: the transfer's bytes are dropped whole, and the place noted (with
        // a loss on the chip due here, that one too).
        dropped_ += n;
        uint64_t alsoDropped = gaps_.add(kept_, n, false);
        if (chipGapDue_) {
            alsoDropped += gaps_.add(kept_, overrunBytes_, true);
            chipGapDue_ = false;
        }
        ring_.dropNewest(static_cast<uint32_t>(alsoDropped));
        kept_ -= alsoDropped;
        dropped_ += alsoDropped;
        return;
    }
    if (chipGapDue_ && kept_ + n >= chipGapAt_) {
        const auto before = static_cast<uint32_t>(chipGapAt_ > kept_ ? chipGapAt_ - kept_ : 0);
        appendLocked(data, before);
        const uint64_t alsoDropped = gaps_.add(kept_, overrunBytes_, true);
        ring_.dropNewest(static_cast<uint32_t>(alsoDropped));
        kept_ -= alsoDropped;
        dropped_ += alsoDropped;
        chipGapDue_ = false;
        appendLocked(data + before, n - before);
        return;
    }
    appendLocked(data, n);
}

void AsyncReceiveQueue::appendLocked(const uint8_t* data, uint32_t n)
{
    ring_.append(data, n);
    kept_ += n;
}

bool AsyncReceiveQueue::submitLocked(Slot& slot)
{
    if (stopped_ || gone_ || draining_)
        return false;
    libusb_fill_bulk_transfer(slot.transfer, usb_.handle, usb_.endpoint, slot.buffer.data(),
                              static_cast<int>(slot.buffer.size()), &AsyncReceiveQueue::onTransferDone, &slot, 0);
    const int rc = libusb_submit_transfer(slot.transfer);
    if (rc == LIBUSB_ERROR_NO_DEVICE) {
        gone_ = true;
        return false;
    }
    if (rc == LIBUSB_ERROR_NO_MEM && inFlight_ > 0)
        return false; // the system lends no more transfer memory now: fewer transfers wait
    if (rc < 0) {
        failure_ = transferStatus(rc);
        return false;
    }
    slot.inFlight = true;
    slot.sequence = ++sequence_;
    ++inFlight_;
    return true;
}

void AsyncReceiveQueue::topUpLocked()
{
    if (inFlight_ == slots_.size())
        return;
    for (auto& slot : slots_) {
        if (slot->inFlight)
            continue;
        if (events_ == Events::caller && ring_.room() < (inFlight_ + 1) * payloadPerTransfer_)
            return;
        if (!submitLocked(*slot))
            return;
    }
}

void AsyncReceiveQueue::handleEvents(int64_t timeoutMicros)
{
    timeval tv{};
    tv.tv_sec = static_cast<time_t>(timeoutMicros / 1'000'000);
    tv.tv_usec = static_cast<suseconds_t>(timeoutMicros % 1'000'000);
    const int rc = libusb_handle_events_timeout_completed(usb_.context, &tv, &cameBack_);
    if (rc < 0 && rc != LIBUSB_ERROR_INTERRUPTED && rc != LIBUSB_ERROR_TIMEOUT) {
        std::lock_guard lock(mutex_);
        failure_ = transferStatus(rc);
    }
}

Status AsyncReceiveQueue::takeFailureLocked()
{
    if (gone_)
        return status::ioError;
    const Status st = failure_;
    failure_ = status::ok;
    return st;
}

Status AsyncReceiveQueue::bytesWaiting(uint32_t& bytes)
{
    bool waiting = false;
    {
        std::lock_guard lock(mutex_);
        if (slots_.empty())
            return status::insufficientResources;
        waiting = inFlight_ > 0;
    }
    if (waiting) {
        std::atomic_ref<int>(cameBack_).store(0); // a poll: what has come back by now is handled
        handleEvents(0);
    }
    std::lock_guard lock(mutex_);
    topUpLocked();
    if (Status st = takeFailureLocked())
        return st;
    bytes = ring_.size();
    return status::ok;
}

Status AsyncReceiveQueue::read(uint8_t* out, uint32_t n, uint32_t& got, StreamGap& gap)
{
    got = 0;
    gap = {};
    {
        std::lock_guard lock(mutex_);
        if (slots_.empty())
            return status::insufficientResources;
        if (events_ == Events::ownThread)
            topUpLocked();
    }
    if (events_ == Events::caller && transfersInFlight() > 0) {
        std::atomic_ref<int>(cameBack_).store(0);
        handleEvents(0);
    }
    Clock& clock = currentClock();
    const int64_t deadline = clock.nowMicros() + int64_t{readTimeoutMs_} * 1000;
    double rate = 0;
    bool handedOver = events_ == Events::caller; // all that came back by now is in the ring
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (got == 0)
                (void)gaps_.take(taken_, gap);
            const auto room = static_cast<uint32_t>(std::min<uint64_t>(n - got, gaps_.before(taken_)));
            const uint32_t k = ring_.take(out + got, room);
            got += k;
            taken_ += k;
            if (got == n || (got > 0 && gaps_.before(taken_) == 0))
                return status::ok; // all of it, or as far as the bytes lost
            if (Status st = takeFailureLocked())
                return st;
            if (stopped_)
                return status::ok;
            topUpLocked();
            if (inFlight_ == 0)
                return takeFailureLocked(); // nothing can come: the submission's failure, if any
            if (events_ == Events::caller)
                std::atomic_ref<int>(cameBack_).store(0); // under the lock: a transfer that comes back now sets it
            rate = rateLocked();
        }
        const int64_t left = deadline - clock.nowMicros();
        if (left <= 0)
            return status::ok;
        if (events_ == Events::caller) {
            handleEvents(left);
            continue;
        }
        if (handedOver) {
            // The event thread fills the ring meanwhile: sleep until the bytes missing can have come at
            // the stream's rate, and at least streamWaitMicros.
            const double missing = static_cast<double>(n - got);
            const int64_t until = rate > 0 ? static_cast<int64_t>(missing / rate) : 0;
            clock.sleepMicros(std::min(std::max(until, streamWaitMicros), left));
        }
        // Then what has come back by now (the event thread may not have handed all of it over yet).
        std::atomic_ref<int>(cameBack_).store(0);
        handleEvents(0);
        handedOver = true;
    }
}

void AsyncReceiveQueue::cancelAndDrain(bool keepData)
{
    {
        std::lock_guard lock(mutex_);
        if (inFlight_ == 0)
            return;
        draining_ = true;
        dropInFlight_ = !keepData;
        for (auto& slot : slots_)
            if (slot->inFlight)
                (void)libusb_cancel_transfer(slot->transfer); // one that finished meanwhile comes back all the same
    }
    Clock& clock = currentClock();
    const int64_t deadline = clock.nowMicros() + drainLimitMicros;
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (inFlight_ == 0)
                break;
            std::atomic_ref<int>(cameBack_).store(0);
        }
        const int64_t left = deadline - clock.nowMicros();
        if (left <= 0)
            break;
        handleEvents(std::min(left, drainStepMicros));
    }
    std::lock_guard lock(mutex_);
    draining_ = false;
    dropInFlight_ = false;
    if (inFlight_ > 0) {
        // What never came back is given up (left allocated, as in freeSlots); fresh transfers replace it.
        std::vector<std::unique_ptr<Slot>> kept;
        for (auto& slot : slots_) {
            if (slot->inFlight) {
                slot->owner = nullptr;
                (void)slot.release();
                continue;
            }
            kept.push_back(std::move(slot));
        }
        slots_ = std::move(kept);
        inFlight_ = 0;
        failure_ = status::ioError;
        makeSlotsLocked();
    }
}

void AsyncReceiveQueue::discard()
{
    cancelAndDrain(false);
    std::lock_guard lock(mutex_);
    ring_.clear();
    gaps_.clear();
    kept_ = taken_ = 0;
    failure_ = status::ok;
    forgetTimesLocked();
    rateSince_ = lastKeptAt_ = -1;
    rateBytes_ = 0;
    bytesPerMicro_ = 0;
}

void AsyncReceiveQueue::stop()
{
    {
        std::lock_guard lock(mutex_);
        stopped_ = true;
    }
    cancelAndDrain(true);
}

void AsyncReceiveQueue::restart()
{
    std::lock_guard lock(mutex_);
    stopped_ = false;
    forgetTimesLocked();
    if (events_ == Events::ownThread)
        topUpLocked();
}

void AsyncReceiveQueue::shutdown()
{
    stop();
    endEventThread();
}

} // namespace ondrel::d2xx
