#pragma once
// The stream channel's receive queue over libusb asynchronous bulk transfers. Many transfers wait on
// the IN endpoint at all times, so the host controller keeps taking packets off the chip whatever the
// program does. Each finished transfer's data bytes (the two status bytes of every packet removed) go to
// a ring, and queue-status calls and reads are served from the ring.
//
// Who handles the transfers' completions (libusb's events):
// - Events::ownThread, the program's way: a thread of this queue that does nothing else. It puts each
//   finished transfer's bytes in the ring and queues the transfer again at once, so the USB side never
//   waits for the reader: a reader held up by a lock, the disk, the network or the scheduler only lets
//   the ring fill. The ring holds streamRingBytes (half a second at the chip's top FIFO rate); a transfer
//   that finishes while it is full is dropped whole, and counted. The queued transfers together hold
//   queuedBytes: what the chip goes on sending while this thread itself is held up (the whole process
//   stopped). When it comes back after longer than those transfers last at the stream's rate, they all
//   filled and the chip's own 4 KiB buffer overflowed after them: that loss is reckoned from the time it
//   was away and the rate, and noted after the bytes the chip's buffer kept.
// - Events::caller, kept to be measured beside it: the calling thread handles them, inside these calls
//   only. A transfer is queued only while the ring has room for what every queued transfer can bring; a
//   program that stops reading for longer than the queued transfers last lets the chip's buffer overflow,
//   unseen.
// A read never runs across lost bytes: it ends before them, and the next read says how many they were
// (StreamGap). With the own thread, a read that finds too few bytes in the ring sleeps on the clock until the
// missing bytes can have come at the stream's rate, then takes what the thread has handed over; with
// Events::caller it waits for data inside libusb's event handling.
//
// A device that is gone (a transfer or submission says so) fails every later call with an I/O error,
// without a USB call; another failed transfer is reported once, by the next call, and the transfer is
// queued again.
//
// The calls come from one thread at a time (the owning channel's lock guards them); the event thread and
// the callers share the ring and the transfers' state under this queue's own lock.
#include "byte_ring.h"
#include "library.h"
#include "stream_gaps.h"

#include <libusb.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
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
    enum class Events { ownThread, caller };

    // A transfer's size until the program sets its own (whole packets).
    static constexpr uint32_t defaultTransferBytes = 4096;
    // What the queued transfers hold together with a thread of their own: about a quarter of a second at
    // the chip's top FIFO rate, 0.4 s of a DVB-S carrier at 27,500 kS/s.
    static constexpr uint32_t queuedBytes = 2u << 20;
    // ...and handled by the caller: about 16 ms at the top rate.
    static constexpr uint32_t callerQueuedBytes = 128 * 1024;
    // The chip's own receive buffer of the stream channel.
    static constexpr uint32_t chipBufferBytes = 4096;
    // The longest a drain waits for cancelled transfers to come back.
    static constexpr int64_t drainLimitMicros = 1'000'000;

    explicit AsyncReceiveQueue(Usb usb, Events events = Events::ownThread, uint32_t transferBytes = defaultTransferBytes);
    // Ends the event thread and frees the transfers; shutdown() must have drained them while the device
    // was still open.
    ~AsyncReceiveQueue();
    AsyncReceiveQueue(const AsyncReceiveQueue&) = delete;
    AsyncReceiveQueue& operator=(const AsyncReceiveQueue&) = delete;

    Status bytesWaiting(uint32_t& bytes);
    // Up to n bytes, never across lost bytes; waits at most the read time-out for them (0: only what has
    // arrived). `gap`: bytes lost just before the first byte read.
    Status read(uint8_t* out, uint32_t n, uint32_t& got, StreamGap& gap);
    void setReadTimeout(uint32_t ms) { readTimeoutMs_ = ms; }
    // Transfers of this size (rounded up to whole packets) from now on; queued bytes stay.
    void setTransferSize(uint32_t bytes);
    // Cancels the transfers in flight and drops what they and the ring hold (purge, reset).
    void discard();
    // Stops queuing transfers: those in flight are cancelled, what they brought stays to be read.
    void stop();
    void restart();
    // Before the device is closed: nothing stays in flight, nothing is queued again, the event thread ends.
    void shutdown();

    bool stopped() const;
    uint32_t size() const;
    uint32_t transfersInFlight() const;
    uint32_t transferBytes() const;
    // Bytes dropped because the ring was full, since the queue was made.
    uint64_t bytesDropped() const;
    // A running count of the data bytes the transfers have brought from the chip since the queue was made,
    // whether kept, read, dropped or purged: what says that the stream reaches the channel while nobody
    // reads it. Written by whichever thread handles the completions, readable from any thread without the
    // queue's lock, and for as long as the caller keeps it, also after the queue is gone.
    using ArrivalCount = std::atomic<uint64_t>;
    std::shared_ptr<const ArrivalCount> arrivals() const { return arrived_; }

private:
    struct Slot {
        std::atomic<AsyncReceiveQueue*> owner{nullptr}; // none once abandoned
        libusb_transfer* transfer = nullptr;
        std::vector<uint8_t> buffer;
        bool inFlight = false;
        uint64_t sequence = 0; // of its last submission
    };

    static void LIBUSB_CALL onTransferDone(libusb_transfer* transfer);
    void finished(Slot& slot);
    // Keeps what a transfer brought, or drops it when the ring is full; notes a loss on the chip when
    // the bytes kept reach its place.
    void keepLocked(const uint8_t* data, uint32_t n, int64_t now);
    void appendLocked(const uint8_t* data, uint32_t n);
    // The event thread comes back after `away`: were the queued transfers all full meanwhile?
    void checkAwayLocked(int64_t away);
    // The stream's rate in bytes per microsecond as last measured (0: not known yet).
    double rateLocked() const;
    // A new start: nothing measured before counts.
    void forgetTimesLocked();
    void makeSlotsLocked();
    void freeSlotsLocked();
    // Queues idle transfers (with the caller's handling, only while the ring has room for all queued).
    void topUpLocked();
    bool submitLocked(Slot& slot);
    // Handles libusb's events for at most `timeoutMicros` (0: only what has finished), or until a
    // transfer has come back since `cameBack_` was last cleared. Without the lock.
    void handleEvents(int64_t timeoutMicros);
    void cancelAndDrain(bool keepData);
    // The status owed to the caller: a gone device every time, another failure once.
    Status takeFailureLocked();
    void runEvents();
    void endEventThread();

    Usb usb_;
    const Events events_;
    uint32_t readTimeoutMs_ = 0; // callers only

    mutable std::mutex mutex_; // everything below
    uint32_t transferBytes_ = 0;
    uint32_t payloadPerTransfer_ = 0;
    std::vector<std::unique_ptr<Slot>> slots_;
    ByteRing ring_;
    StreamGaps gaps_;
    uint64_t kept_ = 0;  // bytes put in the ring since it was last emptied
    uint64_t taken_ = 0; // of which read
    uint64_t dropped_ = 0;  // bytes dropped, the ring being full
    uint64_t sequence_ = 0; // of the last submission
    // The stream's rate over the last second or so, and when the event thread last handed a transfer
    // back, for reckoning a loss on the chip.
    int64_t rateSince_ = -1;
    int64_t lastKeptAt_ = -1;
    uint64_t rateBytes_ = 0;
    double bytesPerMicro_ = 0;
    int64_t lastBackAt_ = -1;
    // A loss on the chip: after the transfer with this sequence (0: none), then at this count of bytes kept.
    uint64_t overrunAfter_ = 0;
    uint64_t overrunBytes_ = 0;
    bool chipGapDue_ = false;
    uint64_t chipGapAt_ = 0;
    uint32_t inFlight_ = 0;
    Status failure_ = status::ok;
    bool gone_ = false;
    bool stopped_ = false;
    bool draining_ = false;
    bool dropInFlight_ = false; // what cancelled transfers bring is dropped (a purge)

    // libusb's "completed" flags, read by libusb and written through atomic_ref: the event thread's end,
    // and a transfer that came back while a caller waits (libusb tests it under its own lock, so a caller
    // that cleared it before it waits misses none).
    int endEvents_ = 0;
    int cameBack_ = 0;
    const std::shared_ptr<ArrivalCount> arrived_ = std::make_shared<ArrivalCount>(0);
    std::thread eventThread_;
};

} // namespace ondrel::d2xx
