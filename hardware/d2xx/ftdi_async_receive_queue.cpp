#include "ftdi_async_receive_queue.h"

#include "ftdi_packets.h"
#include "ftdi_status.h"
#include "hardware/clock.h"

#include <sys/time.h>

#include <algorithm>

namespace ondrel::d2xx {

namespace {

constexpr uint32_t fewestTransfers = 2;
constexpr uint32_t mostTransfers = 256;
// One wait of a drain (it waits again until the drain's limit).
constexpr int64_t drainStepMicros = 100'000;

} // namespace

AsyncReceiveQueue::AsyncReceiveQueue(Usb usb, uint32_t transferBytes) : usb_(usb), ring_(2 * queuedBytes)
{
    setTransferSize(transferBytes);
}

AsyncReceiveQueue::~AsyncReceiveQueue() { freeSlots(); }

void AsyncReceiveQueue::setTransferSize(uint32_t bytes)
{
    const uint32_t packet = std::max(usb_.packetSize, 64u);
    const uint32_t rounded = std::max<uint32_t>(1, (bytes + packet - 1) / packet) * packet;
    if (rounded == transferBytes_ && !slots_.empty())
        return;
    cancelAndDrain();
    freeSlots();
    transferBytes_ = rounded;
    payloadPerTransfer_ = static_cast<uint32_t>(payloadOfPackets(rounded / packet, packet));
    makeSlots();
}

void AsyncReceiveQueue::makeSlots()
{
    const uint32_t count = std::clamp(queuedBytes / transferBytes_, fewestTransfers, mostTransfers);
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

void AsyncReceiveQueue::freeSlots()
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
    if (slot->owner)
        slot->owner->finished(*slot);
}

void AsyncReceiveQueue::finished(Slot& slot)
{
    slot.inFlight = false;
    --inFlight_;
    libusb_transfer* transfer = slot.transfer;
    switch (transfer->status) {
    case LIBUSB_TRANSFER_COMPLETED:
    case LIBUSB_TRANSFER_CANCELLED: // what came before the cancellation is the stream's too
    case LIBUSB_TRANSFER_TIMED_OUT: {
        const size_t bytes =
            stripStatusBytes(slot.buffer.data(), static_cast<size_t>(std::max(transfer->actual_length, 0)), usb_.packetSize);
        ring_.append(slot.buffer.data(), static_cast<uint32_t>(bytes)); // topUp() left room for it
        break;
    }
    case LIBUSB_TRANSFER_NO_DEVICE:
        gone_ = true;
        break;
    default:
        failure_ = status::ioError;
        break;
    }
}

void AsyncReceiveQueue::topUp()
{
    if (stopped_ || gone_ || draining_)
        return;
    for (auto& slot : slots_) {
        if (slot->inFlight)
            continue;
        if (ring_.room() < (inFlight_ + 1) * payloadPerTransfer_)
            return;
        libusb_fill_bulk_transfer(slot->transfer, usb_.handle, usb_.endpoint, slot->buffer.data(),
                                  static_cast<int>(slot->buffer.size()), &AsyncReceiveQueue::onTransferDone,
                                  slot.get(), 0);
        const int rc = libusb_submit_transfer(slot->transfer);
        if (rc == LIBUSB_ERROR_NO_DEVICE) {
            gone_ = true;
            return;
        }
        if (rc < 0) {
            failure_ = transferStatus(rc);
            return;
        }
        slot->inFlight = true;
        ++inFlight_;
    }
}

void AsyncReceiveQueue::handleEvents(int64_t timeoutMicros)
{
    timeval tv{};
    tv.tv_sec = static_cast<time_t>(timeoutMicros / 1'000'000);
    tv.tv_usec = static_cast<suseconds_t>(timeoutMicros % 1'000'000);
    const int rc = libusb_handle_events_timeout_completed(usb_.context, &tv, nullptr);
    if (rc < 0 && rc != LIBUSB_ERROR_INTERRUPTED && rc != LIBUSB_ERROR_TIMEOUT)
        failure_ = transferStatus(rc);
}

Status AsyncReceiveQueue::takeFailure()
{
    if (gone_)
        return status::ioError;
    const Status st = failure_;
    failure_ = status::ok;
    return st;
}

Status AsyncReceiveQueue::bytesWaiting(uint32_t& bytes)
{
    if (slots_.empty())
        return status::insufficientResources;
    if (inFlight_ > 0)
        handleEvents(0);
    topUp();
    if (Status st = takeFailure())
        return st;
    bytes = ring_.size();
    return status::ok;
}

Status AsyncReceiveQueue::read(uint8_t* out, uint32_t n, uint32_t& got)
{
    got = 0;
    if (slots_.empty())
        return status::insufficientResources;
    if (inFlight_ > 0)
        handleEvents(0);
    Clock& clock = currentClock();
    const int64_t deadline = clock.nowMicros() + int64_t{readTimeoutMs_} * 1000;
    for (;;) {
        got += ring_.take(out + got, n - got);
        if (got == n)
            return status::ok;
        if (Status st = takeFailure())
            return st;
        if (stopped_)
            return status::ok;
        topUp();
        if (inFlight_ == 0)
            return takeFailure(); // nothing can come: the submission's failure, if any
        const int64_t left = deadline - clock.nowMicros();
        if (left <= 0)
            return status::ok;
        handleEvents(left);
    }
}

void AsyncReceiveQueue::cancelAndDrain()
{
    if (inFlight_ == 0)
        return;
    draining_ = true;
    for (auto& slot : slots_)
        if (slot->inFlight)
            (void)libusb_cancel_transfer(slot->transfer); // one that finished meanwhile comes back all the same
    Clock& clock = currentClock();
    const int64_t deadline = clock.nowMicros() + drainLimitMicros;
    while (inFlight_ > 0) {
        const int64_t left = deadline - clock.nowMicros();
        if (left <= 0)
            break;
        handleEvents(std::min(left, drainStepMicros));
    }
    draining_ = false;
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
        makeSlots();
    }
}

void AsyncReceiveQueue::discard()
{
    cancelAndDrain();
    ring_.clear();
    failure_ = status::ok;
}

void AsyncReceiveQueue::stop()
{
    stopped_ = true;
    cancelAndDrain();
}

void AsyncReceiveQueue::shutdown()
{
    stopped_ = true;
    cancelAndDrain();
}

} // namespace ondrel::d2xx
