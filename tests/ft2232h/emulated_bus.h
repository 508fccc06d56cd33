#pragma once
// The USB bus of the emulated libusb (usb_stand_in.cpp): the emulated chips plugged into it. A test
// binary linked with the stand-in instead of libusb sees these devices, and only these, through libftdi.
// Each libusb context sees its own device objects, so that a transfer belongs to the context of the
// handle it went to, and only that context's event handling completes it.
//
// Event handling, as libusb does it, in the program's time (virtual in tests):
// - A thread that waits for a context's events without a time limit (libusb_handle_events_completed:
//   the program's event thread) is that context's event thread from then on, until it is told to end
//   (its "completed" flag, libusb_interrupt_event_handler). It hands each transfer back as it finishes,
//   at the board time it finished (the thread is shown that time while the callback runs, and the chip
//   goes no further until then), and moves no time itself: it waits for others to move it.
// - Any other call with a time limit waits for that thread, as libusb's other event waiters do: it ends
//   once the event thread has handed something back, or at its limit. In virtual time it moves the time
//   on to the next thing due, but only once the event thread has handed back all that is due, so what the
//   program sees at a given board time never depends on how fast each thread ran.
// - Without an event thread, a caller hands back what has finished itself and moves the time on while
//   it waits (the way a program that handles events only inside its reads works).
#include "ft2232h/emulated_ft2232h.h"

#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

struct libusb_context;
struct libusb_device;
struct libusb_transfer;

namespace ondrel::emu {

class EmulatedBus {
public:
    static EmulatedBus& instance();

    // Plugs a chip in; it stays listed until it is unplugged or the bus is cleared.
    std::shared_ptr<EmulatedFt2232h> plug(Ft2232hSetup setup);
    // Each bridge of a simulated scenario, in order.
    std::vector<std::shared_ptr<EmulatedFt2232h>> plugScenario(const sim::Scenario& scenario);
    // Forgets every chip (they no longer answer). Handles still open keep failing safely.
    void clear();

    // The devices a context lists now (not unplugged), in the order they were plugged in.
    std::vector<libusb_device*> listed(libusb_context* ctx);
    // libusb calls made so far: shows that a program talks to this bus.
    uint64_t calls() const;
    void countCall();
    // The chip behind a device pointer the stand-in handed out (nullptr once the bus was cleared).
    static std::shared_ptr<EmulatedFt2232h> chipOf(libusb_device* device);

    // Asynchronous transfers: each returns 0 or a LIBUSB_ERROR_* code.
    int submit(libusb_transfer* transfer);
    int cancel(libusb_transfer* transfer);
    // A call with a time limit (see above); callbacks run on the calling thread outside the bus's lock.
    int handleEvents(libusb_context* ctx, int64_t timeoutMicros, int* completed = nullptr);
    // The event thread's wait (see above), until `*completed` is set or it is interrupted.
    int serveEvents(libusb_context* ctx, int* completed);
    void interrupt(libusb_context* ctx);
    bool hasEventThread(libusb_context* ctx);
    void forget(libusb_context* ctx);
    // Transfers submitted and not yet handed back through a callback.
    size_t transfersInFlight() const;

    // Test side. Waits (in real time) until every event thread has handed back all that is due now.
    void awaitEventThreads();
    // The whole program held up: while frozen no completion is handed back to anyone, and the chips run
    // their queued transfers as they would with nobody to queue them again.
    void freezeEvents(bool frozen);

private:
    EmulatedBus() = default;

    struct InFlight {
        std::shared_ptr<EmulatedFt2232h> chip;
        libusb_context* ctx = nullptr;
    };
    struct Context {
        std::mutex handing; // one thread hands completions back at a time, in order (libusb's event lock)
        // Under the bus's lock:
        bool eventThread = false;
        uint64_t handedBack = 0;
        uint64_t interrupts = 0;
    };

    Context& contextOf(libusb_context* ctx);
    bool prompt(const void* ctx);
    // The context's transfers and the chips they are on.
    void mineOf(libusb_context* ctx, std::set<libusb_transfer*>& mine, std::vector<std::shared_ptr<EmulatedFt2232h>>& chips);
    // Hands back, in order, what has finished by now; `shown`: each at the board time it finished.
    size_t handBack(libusb_context* ctx, Context& context, bool shown);
    // Some transfer of the context has finished by now and waits to be handed back.
    bool due(libusb_context* ctx);
    // Nothing is due, and nothing is being handed back.
    bool caughtUp(libusb_context* ctx, Context& context);
    // The board time at which something of the context can next happen (-1: nothing pending).
    int64_t nextEvent(libusb_context* ctx);

    mutable std::mutex mutex_;
    std::condition_variable changed_; // something handed back, submitted, cancelled or interrupted
    std::map<libusb_context*, std::unique_ptr<Context>> contexts_;
    bool frozen_ = false;
    int64_t resumedAt_ = 0; // board time the program last went on after being held up
    std::vector<std::shared_ptr<EmulatedFt2232h>> chips_; // plugged in, in order; cleared by clear()
    // Every device object ever handed out stays allocated, so a pointer libusb handed out stays valid.
    std::vector<std::unique_ptr<libusb_device>> devices_;
    std::map<libusb_transfer*, InFlight> inFlight_;
    uint64_t calls_ = 0;
};

} // namespace ondrel::emu
