#pragma once
// The stream channel's receive queue over libusb asynchronous bulk transfers. Several transfers wait on
// the IN endpoint at all times, so the host controller keeps taking packets off the chip while the
// program is busy elsewhere; the chip's small buffer no longer has to wait for the program's next read.
// Each finished transfer's data bytes (the two status bytes of every packet removed) go to a ring, and
// queue-status calls and reads are served from the ring:
// - bytesWaiting() handles the transfers finished by now, without waiting, and counts the ring.
// - read() hands out the ring's bytes, and while some are still missing handles finished transfers as
//   they come, until it has the bytes asked for or its read time-out is spent.
//
// libusb's events are handled by the calling thread only, inside these calls (and the drains of stop,
// discard and shutdown), so every completion runs on the thread that holds the channel's lock. A call
// first handles what has finished, then queues the transfers that are idle.
//
// A transfer is queued only while the ring has room for what every queued transfer can bring, so a
// finished transfer always fits. A program that stops reading fills the ring; then the queue runs dry
// and the chip's buffer overflows, as with a driver that buffers for the program.
//
// A device that is gone (a transfer or submission says so) fails every later call with an I/O error,
// without a USB call; another failed transfer is reported once, by the next call, and the transfer is
// queued again.
//
// Not thread-safe: the owning channel's lock guards it.
#include "byte_ring.h"
#include "library.h"

#include <libusb.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace ondrel::d2xx {

class AsyncReceiveQueue {
public:
    struct Usb {
        libusb_context* context = nullptr;
        libusb_device_handle* handle = nullptr;
        unsigned char endpoint = 0; // bulk IN
        unsigned packetSize = 512;
    };

    // A transfer's size until the program sets its own (whole packets).
    static constexpr uint32_t defaultTransferBytes = 4096;
    // What the queued transfers hold together: about 16 ms of a stream at the chip's top FIFO rate.
    static constexpr uint32_t queuedBytes = 128 * 1024;
    // The longest a drain waits for cancelled transfers to come back.
    static constexpr int64_t drainLimitMicros = 1'000'000;

    explicit AsyncReceiveQueue(Usb usb, uint32_t transferBytes = defaultTransferBytes);
    // Frees the transfers; shutdown() must have drained them while the device was still open.
    ~AsyncReceiveQueue();
    AsyncReceiveQueue(const AsyncReceiveQueue&) = delete;
    AsyncReceiveQueue& operator=(const AsyncReceiveQueue&) = delete;

    Status bytesWaiting(uint32_t& bytes);
    // Up to n bytes; waits at most the read time-out for them (0: only what has arrived).
    Status read(uint8_t* out, uint32_t n, uint32_t& got);
    void setReadTimeout(uint32_t ms) { readTimeoutMs_ = ms; }
    // Transfers of this size (rounded up to whole packets) from now on; queued bytes stay.
    void setTransferSize(uint32_t bytes);
    // Cancels the transfers in flight and drops what they and the ring hold (purge, reset).
    void discard();
    // Stops queuing transfers: those in flight are cancelled, what they brought stays to be read.
    void stop();
    void restart() { stopped_ = false; }
    // Before the device is closed: nothing stays in flight, nothing is queued again.
    void shutdown();

    bool stopped() const { return stopped_; }
    uint32_t size() const { return ring_.size(); }
    uint32_t transfersInFlight() const { return inFlight_; }
    uint32_t transferBytes() const { return transferBytes_; }

private:
    struct Slot {
        AsyncReceiveQueue* owner = nullptr; // none once abandoned
        libusb_transfer* transfer = nullptr;
        std::vector<uint8_t> buffer;
        bool inFlight = false;
    };

    static void LIBUSB_CALL onTransferDone(libusb_transfer* transfer);
    void finished(Slot& slot);
    void makeSlots();
    void freeSlots();
    // Queues idle transfers while the ring has room for all that are queued.
    void topUp();
    // Handles libusb's events for at most `timeoutMicros` (0: only what has finished).
    void handleEvents(int64_t timeoutMicros);
    void cancelAndDrain();
    // The status owed to the caller: a gone device every time, another failure once.
    Status takeFailure();

    Usb usb_;
    uint32_t transferBytes_ = 0;
    uint32_t payloadPerTransfer_ = 0;
    std::vector<std::unique_ptr<Slot>> slots_;
    ByteRing ring_;
    uint32_t inFlight_ = 0;
    uint32_t readTimeoutMs_ = 0;
    Status failure_ = status::ok;
    bool gone_ = false;
    bool stopped_ = false;
    bool draining_ = false;
};

} // namespace ondrel::d2xx
