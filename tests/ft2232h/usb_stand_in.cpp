// libusb as the real libftdi1 and the back-end use it, over the emulated bus: linked in place of
// libusb-1.0 into the test programs of the libftdi back-end. Device lists, descriptors, opening and
// claiming interfaces, control and bulk transfers go to the emulated chips, and so do asynchronous bulk
// IN transfers, which complete when the program handles its context's events.
//
// It also holds the program to libusb's order of release, which real libusb does not check: freeing a
// transfer reads its device handle and its context, and unreferencing a device (libusb_close does too)
// reads the device's context. A transfer freed after its handle was closed or its context ended, or a
// device unreferenced after its context ended, stops the program here with the reason (abort), where
// real libusb would read freed memory.
#include "ft2232h/emulated_bus.h"

#include "hardware/clock.h"

#include <libusb.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <cstring>
#include <map>
#include <new>
#include <set>
#include <utility>

struct libusb_context {
    uint64_t id = 0; // never used again by another context, unlike its address
};

// Entries are created by EmulatedBus::listed and owned by devices_. No entry is removed when a
// chip goes or the bus is cleared, so a pointer the program kept can still be dereferenced; with
// chip empty, the calls that look the chip up answer LIBUSB_ERROR_NO_DEVICE.
struct libusb_device {
    std::shared_ptr<ondrel::emu::EmulatedFt2232h> chip; // empty once the bus was cleared
    uint8_t bus = 0;
    uint8_t address = 0;
    libusb_context* ctx = nullptr; // the context that listed it (freed once it ended)...
    uint64_t ctxId = 0;            // ...and its id, which stays readable
};

// Its address identifies the opener: the chip gets it with each claim, release and transfer, and
// the lifetime check looks it up in a set of open handles.
struct libusb_device_handle {
    libusb_device* device = nullptr;
};

namespace ondrel::emu {

namespace {

constexpr uint16_t vendorId = 0x0403;
constexpr uint16_t productId = 0x6010;
// libftdi tells the chip type from bcdDevice, so this value, and not the product id alone, makes
// it treat the device as an FT2232H.
constexpr uint16_t releaseFt2232h = 0x0700;
constexpr uint16_t packetBytes = 512;

} // namespace

EmulatedBus& EmulatedBus::instance()
{
    static EmulatedBus bus;
    return bus;
}

// The prompt is set before the chip enters chips_, so no thread can list a chip that lacks it. The
// callback locks mutex_ itself, which is why it is wired up before the lock is taken.
std::shared_ptr<EmulatedFt2232h> EmulatedBus::plug(Ft2232hSetup setup)
{
    auto chip = std::make_shared<EmulatedFt2232h>(std::move(setup));
    chip->setPrompt([this](const void* ctx) { return prompt(ctx); });
    std::lock_guard lock(mutex_);
    chips_.push_back(chip);
    return chip;
}

// Plugs one chip for each bridge of the scenario and returns them in the scenario's order, so
// index 0 is its first bridge.
std::vector<std::shared_ptr<EmulatedFt2232h>> EmulatedBus::plugScenario(const sim::Scenario& scenario)
{
    std::vector<std::shared_ptr<EmulatedFt2232h>> chips;
    for (size_t b = 0; b < scenario.bridges.size(); ++b)
        chips.push_back(plug(SetupOfScenario(scenario, b)));
    return chips;
}

// Ends a test's use of the bus, a freeze left on included. Transfers still in flight keep their
// own reference to the chip in inFlight_, so they can be collected after chips_ is emptied.
void EmulatedBus::clear()
{
    std::lock_guard lock(mutex_);
    frozen_ = false;
    resumedAt_ = 0;
    for (auto& chip : chips_)
        chip->unplug();
    chips_.clear();
    for (auto& device : devices_)
        device->chip.reset();
}

// One chip has a separate entry for each context that lists it, since a device belongs to its
// context. Listing again in the same context gives the same pointer. Unplugged chips are skipped,
// but their entries stay for programs that still hold them.
std::vector<libusb_device*> EmulatedBus::listed(libusb_context* ctx)
{
    std::lock_guard lock(mutex_);
    std::vector<libusb_device*> list;
    for (const auto& chip : chips_) {
        if (chip->gone())
            continue;
        auto it = std::find_if(devices_.begin(), devices_.end(),
                               [&](const auto& d) { return d->chip == chip && d->ctx == ctx; });
        if (it == devices_.end()) {
            devices_.push_back(std::make_unique<libusb_device>(
                libusb_device{chip, chip->setup().bus, chip->setup().address, ctx, ctx ? ctx->id : 0}));
            it = std::prev(devices_.end());
        }
        list.push_back(it->get());
    }
    return list;
}

uint64_t EmulatedBus::calls() const
{
    std::lock_guard lock(mutex_);
    return calls_;
}

void EmulatedBus::countCall()
{
    std::lock_guard lock(mutex_);
    ++calls_;
}

std::shared_ptr<EmulatedFt2232h> EmulatedBus::chipOf(libusb_device* device)
{
    std::lock_guard lock(instance().mutex_);
    return device ? device->chip : nullptr;
}

// Returns libusb's codes: no handle is an invalid parameter, an emptied device has no chip, and a
// transfer already in flight is busy.
int EmulatedBus::submit(libusb_transfer* transfer)
{
    libusb_device_handle* handle = transfer->dev_handle;
    if (!handle)
        return LIBUSB_ERROR_INVALID_PARAM;
    const auto chip = chipOf(handle->device);
    if (!chip)
        return LIBUSB_ERROR_NO_DEVICE;
    {
        std::lock_guard lock(mutex_);
        if (inFlight_.count(transfer))
            return LIBUSB_ERROR_BUSY;
        // Registered before the chip sees it: handBack collects only transfers found in inFlight_,
        // and another thread may be handing back as soon as the chip has accepted this one. If the
        // chip refuses, the entry is taken out again below.
        inFlight_[transfer] = {chip, handle->device->ctx};
    }
    const int rc = chip->submitIn(transfer, handle, handle->device->ctx);
    if (rc != 0) {
        std::lock_guard lock(mutex_);
        inFlight_.erase(transfer);
    }
    changed_.notify_all();
    return rc;
}

// A cancelled transfer is not removed from inFlight_ here. As with libusb, cancelling only asks:
// the program learns the outcome from the callback, once handBack has collected the transfer. A
// transfer not in flight gives LIBUSB_ERROR_NOT_FOUND.
int EmulatedBus::cancel(libusb_transfer* transfer)
{
    std::shared_ptr<EmulatedFt2232h> chip;
    {
        std::lock_guard lock(mutex_);
        const auto it = inFlight_.find(transfer);
        if (it == inFlight_.end())
            return LIBUSB_ERROR_NOT_FOUND;
        chip = it->second.chip;
    }
    const bool cancelled = chip->cancel(transfer);
    changed_.notify_all();
    return cancelled ? 0 : LIBUSB_ERROR_NOT_FOUND;
}

size_t EmulatedBus::transfersInFlight() const
{
    std::lock_guard lock(mutex_);
    return inFlight_.size();
}

// Makes the context's event state on first use; a null ctx is a key like any other and stands for
// libusb's default context. Callers keep the reference after the lock is released, so it must not
// outlive forget, which libusb_exit calls.
EmulatedBus::Context& EmulatedBus::contextOf(libusb_context* ctx)
{
    std::lock_guard lock(mutex_);
    auto& context = contexts_[ctx];
    if (!context)
        context = std::make_unique<Context>();
    return *context;
}

void EmulatedBus::forget(libusb_context* ctx)
{
    std::lock_guard lock(mutex_);
    contexts_.erase(ctx);
}

// Tells a chip whether somebody is there to hand back this context's transfers without delay: no
// while events are frozen, and no when no thread is in the event-serving role.
bool EmulatedBus::prompt(const void* ctx)
{
    std::lock_guard lock(mutex_);
    if (frozen_)
        return false;
    const auto it = contexts_.find(static_cast<libusb_context*>(const_cast<void*>(ctx)));
    return it != contexts_.end() && it->second->eventThread;
}

// Takes a snapshot under the lock, so that the chips can be asked afterwards without it. Each chip
// is listed once, however many of the context's transfers it holds; the transfer set keeps other
// contexts' transfers on the same chip out.
void EmulatedBus::mineOf(libusb_context* ctx, std::set<libusb_transfer*>& mine,
                         std::vector<std::shared_ptr<EmulatedFt2232h>>& chips)
{
    std::lock_guard lock(mutex_);
    for (const auto& [transfer, flight] : inFlight_) {
        if (flight.ctx != ctx)
            continue;
        mine.insert(transfer);
        if (std::find(chips.begin(), chips.end(), flight.chip) == chips.end())
            chips.push_back(flight.chip);
    }
}

// Completes finished transfers and runs their callbacks on the calling thread, returning how many.
// With shown set (the event thread) it repeats until a round finds nothing, so transfers that
// callbacks queue again are covered too; without it, one round is made. The handing lock is held
// throughout, which lets other threads wait for running callbacks to end, while mutex_ is free
// during callbacks so that they can submit and cancel.
size_t EmulatedBus::handBack(libusb_context* ctx, Context& context, bool shown)
{
    std::lock_guard handing(context.handing);
    size_t count = 0;
    for (;;) {
        int64_t resumedAt = 0;
        {
            // Looked at again in every round, so a freeze that comes during a long hand-back stops
            // it after the current round.
            std::lock_guard lock(mutex_);
            if (frozen_)
                break;
            resumedAt = resumedAt_;
        }
        std::set<libusb_transfer*> mine;
        std::vector<std::shared_ptr<EmulatedFt2232h>> chips;
        mineOf(ctx, mine, chips);
        std::vector<EmulatedFt2232h::Completion> done;
        for (const auto& chip : chips)
            for (const auto& c : chip->finished([&mine](libusb_transfer* t) { return mine.count(t) > 0; }))
                done.push_back(c);
        if (done.empty())
            break;
        {
            // The transfers leave inFlight_ before any callback runs: a callback commonly submits
            // its own transfer again, and submit would refuse it as busy if it were still listed.
            std::lock_guard lock(mutex_);
            for (const auto& c : done)
                inFlight_.erase(c.transfer);
        }
        for (const auto& c : done) {
            libusb_transfer* t = c.transfer;
            t->status = static_cast<libusb_transfer_status>(c.status);
            t->actual_length = c.length;
            // Read before the callback, because the callback may free the transfer itself and the
            // flags could not be read afterwards.
            const bool freeAfter = t->flags & LIBUSB_TRANSFER_FREE_TRANSFER;
            {
                // What finished while the program was held up is handed back when it went on.
                std::optional<EmulatedFt2232h::BoardTimeShown> at;
                // During the callback the board's time is shown as the moment the transfer
                // finished, however late this thread came to it. With a finish at 5000 and a thaw
                // at 8000 the callback sees 8000; with a finish at 9000 it sees 9000.
                if (shown)
                    at.emplace(std::max(c.at, resumedAt));
                if (t->callback)
                    t->callback(t);
            }
            if (freeAfter)
                libusb_free_transfer(t);
        }
        count += done.size();
        if (!shown)
            break; // a caller hands back one round, as before
    }
    if (count > 0) {
        {
            std::lock_guard lock(mutex_);
            // Counted only after the callbacks have run, so a thread in handleEvents that sees the
            // count change finds their effects in place.
            context.handedBack += count;
        }
        changed_.notify_all();
    }
    return count;
}

bool EmulatedBus::due(libusb_context* ctx)
{
    std::set<libusb_transfer*> mine;
    std::vector<std::shared_ptr<EmulatedFt2232h>> chips;
    mineOf(ctx, mine, chips);
    for (const auto& chip : chips)
        if (chip->hasFinished([&mine](libusb_transfer* t) { return mine.count(t) > 0; }))
            return true;
    return false;
}

// The earliest coming event among the chips that hold this context's transfers, or -1 if there is
// none. Chips answering -1, 700 and 300 give 300.
int64_t EmulatedBus::nextEvent(libusb_context* ctx)
{
    std::set<libusb_transfer*> mine;
    std::vector<std::shared_ptr<EmulatedFt2232h>> chips;
    mineOf(ctx, mine, chips);
    int64_t next = -1;
    for (const auto& chip : chips)
        if (const int64_t at = chip->nextEvent(); at >= 0)
            next = next < 0 ? at : std::min(next, at);
    return next;
}

namespace {

// Any clock other than SystemClock is treated as virtual: time then passes by sleepMicros on that
// clock, and real waiting serves only to let other threads run.
bool onSystemTime(Clock& clock) { return dynamic_cast<SystemClock*>(&clock) != nullptr; }

// How long a thread that waits for another one's work sleeps between looks, in real time.
constexpr auto lookAgain = std::chrono::milliseconds(1);

} // namespace

// Works in one of three ways. Without an event thread the caller hands transfers back itself,
// moving the clock from event to event. With one, a poll in virtual time waits until that thread
// has caught up, and any other call waits for its next hand-back, the flag or the deadline. It
// returns 0 in each case, a timeout included, as libusb does.
int EmulatedBus::handleEvents(libusb_context* ctx, int64_t timeoutMicros, int* completed)
{
    Clock& clock = currentClock();
    const int64_t deadline = clock.nowMicros() + std::max<int64_t>(timeoutMicros, 0);
    Context& context = contextOf(ctx);
    uint64_t seen = 0;
    bool eventThread = false;
    {
        std::lock_guard lock(mutex_);
        eventThread = context.eventThread;
        // The count at entry. A hand-back after this point ends the wait even if it is over before
        // the waiting begins.
        seen = context.handedBack;
    }
    if (!eventThread) {
        for (;;) {
            if (handBack(ctx, context, false) > 0)
                return 0;
            const int64_t now = clock.nowMicros();
            if (now >= deadline)
                return 0;
            const int64_t next = nextEvent(ctx);
            // Sleeps to the next event but not past the deadline. With now 100 and deadline 1000,
            // an event at 300 gives 200 and no event gives 900. An event time already past gives
            // 1, so that the clock still advances and the loop cannot spin at one instant.
            clock.sleepMicros(std::clamp<int64_t>(next < 0 ? deadline - now : next - now, 1, deadline - now));
        }
    }
    // The program's event thread hands the transfers back: wait for it (or for the caller's flag, which
    // a callback may have set before the caller came here). A call that waits for nothing (a poll) ends,
    // in virtual time, once the event thread has handed back all that is due: what the program then
    // finds never depends on how fast that thread ran.
    if (timeoutMicros <= 0 && !onSystemTime(clock)) {
        while (!caughtUp(ctx, context)) {
            // caughtUp was evaluated without mutex_ held, so a notification can slip in between
            // that check and this wait. The limited wait makes such a miss cost a millisecond of
            // real time instead of a hang.
            std::unique_lock lock(mutex_);
            changed_.wait_for(lock, lookAgain);
        }
        return 0;
    }
    // To be called with mutex_ held, which guards the count. The flag is a plain int that a
    // callback on another thread may set, so it is read through atomic_ref.
    const auto handedBack = [&] {
        return context.handedBack != seen || (completed && std::atomic_ref<int>(*completed).load() != 0);
    };
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            if (handedBack())
                return 0;
            if (onSystemTime(clock)) {
                const int64_t now = clock.nowMicros();
                if (now >= deadline)
                    return 0;
                // The wait is cut into steps of at most a millisecond because the program can set
                // its flag without notifying changed_. The deadline is checked again after each
                // step.
                changed_.wait_for(lock, std::min<std::chrono::microseconds>(std::chrono::microseconds(deadline - now), lookAgain),
                                  handedBack);
                continue;
            }
        }
        {
            // Time moves on only once the event thread has handed back all that is due (and is not
            // handing anything back now).
            std::unique_lock handing(context.handing);
            if (!due(ctx)) {
                const int64_t now = clock.nowMicros();
                if (now >= deadline)
                    return 0;
                const int64_t next = nextEvent(ctx);
                // The clock moves while handing is held, so the event thread cannot begin a
                // callback in the middle of the step. It is released and woken right after, to
                // look at what the step made due.
                clock.sleepMicros(std::clamp<int64_t>(next < 0 ? deadline - now : next - now, 1, deadline - now));
                handing.unlock();
                changed_.notify_all();
                continue;
            }
        }
        std::unique_lock lock(mutex_); // it has things to hand back: let it
        changed_.wait_for(lock, lookAgain, handedBack);
    }
}

// Taking the handing lock first waits for callbacks under way. Without it, transfers already out
// of inFlight_ whose callbacks are still running would look finished with.
bool EmulatedBus::caughtUp(libusb_context* ctx, Context& context)
{
    std::lock_guard handing(context.handing);
    return !due(ctx);
}

// Makes the calling thread the context's event thread and blocks, with no timeout, until something
// was handed back, the flag is set or an interrupt arrives. After a hand-back it returns with the
// role kept, so handleEvents on other threads goes on relying on it; the thread must therefore
// call again. The flag or an interrupt gives the role up.
int EmulatedBus::serveEvents(libusb_context* ctx, int* completed)
{
    Clock& clock = currentClock();
    Context& context = contextOf(ctx);
    uint64_t interrupts = 0;
    {
        std::lock_guard lock(mutex_);
        context.eventThread = true;
        // Interrupts are counted and compared with the count at entry, so one interrupt ends a
        // call in progress without having to be reset.
        interrupts = context.interrupts;
    }
    const auto ended = [&] { return (completed && std::atomic_ref<int>(*completed).load() != 0) || context.interrupts != interrupts; };
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (ended())
                break;
        }
        if (handBack(ctx, context, true) > 0)
            return 0; // still the context's event thread: it comes back at once
        auto wait = std::chrono::microseconds(std::chrono::duration_cast<std::chrono::microseconds>(lookAgain));
        if (onSystemTime(clock)) {
            const int64_t next = nextEvent(ctx);
            // In real time the wait lasts until the next event, within 1 µs and 100 ms: an event
            // 2500 µs ahead gives 2500 µs, none gives 100 ms. In virtual time another thread moves
            // the clock, so no real duration can be worked out and it looks again every
            // millisecond.
            wait = std::chrono::microseconds(next < 0 ? 100'000 : std::clamp<int64_t>(next - clock.nowMicros(), 1, 100'000));
        }
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, wait, ended);
    }
    std::lock_guard lock(mutex_);
    // From here on handleEvents hands transfers back on its caller's thread again.
    context.eventThread = false;
    return 0;
}

bool EmulatedBus::hasEventThread(libusb_context* ctx)
{
    std::lock_guard lock(mutex_);
    const auto it = contexts_.find(ctx);
    return it != contexts_.end() && it->second->eventThread;
}

void EmulatedBus::interrupt(libusb_context* ctx)
{
    Context& context = contextOf(ctx);
    {
        std::lock_guard lock(mutex_);
        ++context.interrupts;
    }
    changed_.notify_all();
}

// Returns once each context that had an event thread at the start has nothing due and no callback
// running. The contexts are gathered first because caughtUp takes mutex_ itself.
void EmulatedBus::awaitEventThreads()
{
    std::vector<libusb_context*> served;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [ctx, context] : contexts_)
            if (context->eventThread)
                served.push_back(ctx);
    }
    for (libusb_context* ctx : served)
        while (!caughtUp(ctx, contextOf(ctx))) {
            std::unique_lock lock(mutex_);
            changed_.wait_for(lock, lookAgain);
        }
}

// Holds up the handing back of transfers while the chips' time can go on, as when the whole
// program is stalled. When freezing returns, no callback is running and none will start until the
// thaw.
void EmulatedBus::freezeEvents(bool frozen)
{
    if (frozen) {
        std::vector<Context*> contexts;
        {
            std::lock_guard lock(mutex_);
            // Set before waiting on the handing locks: a hand-back that starts later sees it and
            // stops at once, so waiting for those already running is enough.
            frozen_ = true;
            for (const auto& [ctx, context] : contexts_)
                contexts.push_back(context.get());
        }
        // A hand-back under way finishes first: nothing is handed back from now on.
        for (Context* context : contexts)
            std::lock_guard handing(context->handing);
        return;
    }
    // What the chips did meanwhile, with nobody to queue their transfers again.
    std::vector<std::shared_ptr<EmulatedFt2232h>> chips;
    {
        std::lock_guard lock(mutex_);
        chips = chips_;
    }
    // The chips live through the missed time while frozen_ is still set, so prompt still tells
    // them that nobody hands transfers back. Thawing first would treat that time as if the event
    // thread had been at work.
    for (const auto& chip : chips)
        chip->catchUp();
    {
        std::lock_guard lock(mutex_);
        frozen_ = false;
        // handBack shows callbacks no time earlier than this, since the program could not have
        // handled a completion while it was held up.
        resumedAt_ = currentClock().nowMicros();
    }
    changed_.notify_all();
}

} // namespace ondrel::emu

using ondrel::emu::EmulatedBus;

namespace {

// What is alive of libusb's objects, for the order of release (see the top of this file).
struct Lifetimes {
    std::mutex mutex;
    uint64_t lastContext = 0;
    std::set<uint64_t> contexts;                           // ids of the contexts not yet ended
    std::set<const libusb_device_handle*> handles;         // handles not yet closed
    std::map<const libusb_transfer*, uint64_t> submitted;  // the context of a transfer's last submission
};

Lifetimes& lifetimes()
{
    static Lifetimes l;
    return l;
}

// Callers hold the lifetimes' mutex; that does not matter, as the process ends here.
[[noreturn]] void releasedOutOfOrder(const char* what)
{
    std::fprintf(stderr, "libusb stand-in: %s: libusb would read freed memory here\n", what);
    std::fflush(stderr);
    std::abort();
}

// A device is about to be unreferenced: its context must not have ended. Under the lifetimes' lock.
void checkUnrefLocked(const libusb_device* dev, const char* what)
{
    if (dev && dev->ctxId != 0 && lifetimes().contexts.count(dev->ctxId) == 0) // 0: libusb's default context
        releasedOutOfOrder(what);
}

std::shared_ptr<ondrel::emu::EmulatedFt2232h> ChipOf(libusb_device* device) { return EmulatedBus::chipOf(device); }

std::shared_ptr<ondrel::emu::EmulatedFt2232h> chipOf(libusb_device_handle* handle)
{
    return handle ? ChipOf(handle->device) : nullptr;
}

// Called once for each call into libusb; libusb_handle_events_timeout leaves it to the function it
// forwards to. Transfers that handBack frees for LIBUSB_TRANSFER_FREE_TRANSFER are counted as
// well.
void count() { EmulatedBus::instance().countCall(); }

} // namespace

extern "C" {

int LIBUSB_CALL libusb_init(libusb_context** ctx)
{
    count();
    if (!ctx)
        return 0;
    *ctx = new (std::nothrow) libusb_context;
    if (!*ctx)
        return LIBUSB_ERROR_NO_MEM;
    // Ids start at 1, which leaves 0 to mark devices listed by the default context. A null ctx
    // asks for that default context, and no object is made for it.
    Lifetimes& l = lifetimes();
    std::lock_guard lock(l.mutex);
    (*ctx)->id = ++l.lastContext;
    l.contexts.insert((*ctx)->id);
    return 0;
}

void LIBUSB_CALL libusb_exit(libusb_context* ctx)
{
    count();
    if (ctx) {
        Lifetimes& l = lifetimes();
        std::lock_guard lock(l.mutex);
        l.contexts.erase(ctx->id);
    }
    EmulatedBus::instance().forget(ctx);
    delete ctx;
}

ssize_t LIBUSB_CALL libusb_get_device_list(libusb_context* ctx, libusb_device*** list)
{
    count();
    const std::vector<libusb_device*> devices = EmulatedBus::instance().listed(ctx);
    // The extra zeroed element is the null pointer that ends the list; libusb_free_device_list
    // walks up to it.
    auto** array = static_cast<libusb_device**>(std::calloc(devices.size() + 1, sizeof(libusb_device*)));
    if (!array)
        return LIBUSB_ERROR_NO_MEM;
    std::copy(devices.begin(), devices.end(), array);
    *list = array;
    return static_cast<ssize_t>(devices.size());
}

void LIBUSB_CALL libusb_free_device_list(libusb_device** list, int unrefDevices)
{
    count();
    if (list && unrefDevices) {
        std::lock_guard lock(lifetimes().mutex);
        for (libusb_device** d = list; *d; ++d)
            checkUnrefLocked(*d, "a device list's devices unreferenced after their context's libusb_exit");
    }
    std::free(list);
}

libusb_device* LIBUSB_CALL libusb_ref_device(libusb_device* dev)
{
    count();
    return dev; // devices live as long as the bus
}

void LIBUSB_CALL libusb_unref_device(libusb_device* dev)
{
    count();
    std::lock_guard lock(lifetimes().mutex);
    checkUnrefLocked(dev, "a device unreferenced after its context's libusb_exit");
}

uint8_t LIBUSB_CALL libusb_get_bus_number(libusb_device* dev)
{
    count();
    return dev->bus;
}

uint8_t LIBUSB_CALL libusb_get_device_address(libusb_device* dev)
{
    count();
    return dev->address;
}

int LIBUSB_CALL libusb_get_device_speed(libusb_device*)
{
    count();
    return LIBUSB_SPEED_HIGH;
}

int LIBUSB_CALL libusb_get_device_descriptor(libusb_device* dev, struct libusb_device_descriptor* desc)
{
    count();
    *desc = {};
    desc->bLength = LIBUSB_DT_DEVICE_SIZE;
    desc->bDescriptorType = LIBUSB_DT_DEVICE;
    desc->bcdUSB = 0x0200;
    desc->bMaxPacketSize0 = 64;
    desc->idVendor = ondrel::emu::vendorId;
    desc->idProduct = ondrel::emu::productId;
    desc->bcdDevice = ondrel::emu::releaseFt2232h;
    const auto chip = ChipOf(dev);
    desc->iManufacturer = 1;
    desc->iProduct = 2;
    // The string indexes are those libusb_get_string_descriptor_ascii accepts, 1 to 3. Index 0 is
    // USB's way of saying there is no such string, used here for an empty serial number or a
    // device whose chip is gone.
    desc->iSerialNumber = chip && !chip->setup().serial.empty() ? 3 : 0;
    desc->bNumConfigurations = 1;
    return 0;
}

int LIBUSB_CALL libusb_get_config_descriptor(libusb_device*, uint8_t index, struct libusb_config_descriptor** config)
{
    count();
    if (index != 0)
        return LIBUSB_ERROR_NOT_FOUND;
    // One allocation holds the configuration, its two interfaces and their endpoints.
    struct Block {
        libusb_config_descriptor config;
        libusb_interface interfaces[2];
        libusb_interface_descriptor settings[2];
        libusb_endpoint_descriptor endpoints[2][2];
    };
    auto* b = static_cast<Block*>(std::calloc(1, sizeof(Block)));
    if (!b)
        return LIBUSB_ERROR_NO_MEM;
    b->config.bLength = LIBUSB_DT_CONFIG_SIZE;
    b->config.bDescriptorType = LIBUSB_DT_CONFIG;
    b->config.bNumInterfaces = 2;
    b->config.bConfigurationValue = 1;
    b->config.bmAttributes = 0x80;
    b->config.MaxPower = 50;
    b->config.interface = b->interfaces;
    for (uint8_t i = 0; i < 2; ++i) {
        libusb_interface_descriptor& s = b->settings[i];
        s.bLength = LIBUSB_DT_INTERFACE_SIZE;
        s.bDescriptorType = LIBUSB_DT_INTERFACE;
        s.bInterfaceNumber = i;
        s.bNumEndpoints = 2;
        s.bInterfaceClass = LIBUSB_CLASS_VENDOR_SPEC;
        s.bInterfaceSubClass = 0xFF;
        s.bInterfaceProtocol = 0xFF;
        s.iInterface = 2;
        s.endpoint = b->endpoints[i];
        // Interface 0 gets 0x81 for IN and 0x02 for OUT, interface 1 gets 0x83 and 0x04. Bit 7 of
        // the address marks the IN direction.
        const uint8_t addresses[2] = {static_cast<uint8_t>(0x81 + 2 * i), static_cast<uint8_t>(0x02 + 2 * i)};
        for (int e = 0; e < 2; ++e) {
            libusb_endpoint_descriptor& ep = b->endpoints[i][e];
            ep.bLength = LIBUSB_DT_ENDPOINT_SIZE;
            ep.bDescriptorType = LIBUSB_DT_ENDPOINT;
            ep.bEndpointAddress = addresses[e];
            ep.bmAttributes = LIBUSB_TRANSFER_TYPE_BULK;
            ep.wMaxPacketSize = ondrel::emu::packetBytes;
        }
        b->interfaces[i].altsetting = &b->settings[i];
        b->interfaces[i].num_altsetting = 1;
    }
    *config = &b->config;
    return 0;
}

void LIBUSB_CALL libusb_free_config_descriptor(struct libusb_config_descriptor* config)
{
    count();
    std::free(config); // the configuration is the start of its block
}

int LIBUSB_CALL libusb_open(libusb_device* dev, libusb_device_handle** handle)
{
    count();
    const auto chip = ChipOf(dev);
    if (!chip)
        return LIBUSB_ERROR_NO_DEVICE;
    if (const int rc = chip->open(); rc < 0)
        return rc;
    *handle = new libusb_device_handle{dev};
    std::lock_guard lock(lifetimes().mutex);
    lifetimes().handles.insert(*handle);
    return 0;
}

void LIBUSB_CALL libusb_close(libusb_device_handle* handle)
{
    count();
    if (!handle)
        return;
    {
        // Closing unreferences the handle's device.
        std::lock_guard lock(lifetimes().mutex);
        checkUnrefLocked(handle->device, "a device handle closed after its context's libusb_exit");
        // Taken out of the set before the handle is deleted, so that a transfer freed later is
        // caught by looking up the address alone, without reading the handle.
        lifetimes().handles.erase(handle);
    }
    if (const auto chip = chipOf(handle))
        chip->releaseAll(handle);
    delete handle;
}

libusb_device* LIBUSB_CALL libusb_get_device(libusb_device_handle* handle)
{
    count();
    return handle->device;
}

int LIBUSB_CALL libusb_get_string_descriptor_ascii(libusb_device_handle* handle, uint8_t index, unsigned char* data,
                                                   int length)
{
    count();
    const auto chip = chipOf(handle);
    if (!chip || chip->gone())
        return LIBUSB_ERROR_NO_DEVICE;
    if (index == 0 || index > 3 || length <= 0)
        return LIBUSB_ERROR_INVALID_PARAM;
    const std::string text = chip->text(index);
    // One byte is kept for the terminating zero, and the returned length leaves it out: a text of
    // 7 characters in a buffer of 5 gives 4 characters and returns 4.
    const int n = std::min<int>(static_cast<int>(text.size()), length - 1);
    std::memcpy(data, text.data(), static_cast<size_t>(n));
    data[n] = 0;
    return n;
}

int LIBUSB_CALL libusb_detach_kernel_driver(libusb_device_handle* handle, int)
{
    count();
    const auto chip = chipOf(handle);
    return !chip || chip->gone() ? LIBUSB_ERROR_NO_DEVICE : LIBUSB_ERROR_NOT_FOUND; // no kernel driver bound
}

int LIBUSB_CALL libusb_set_auto_detach_kernel_driver(libusb_device_handle*, int)
{
    count();
    return 0;
}

int LIBUSB_CALL libusb_get_configuration(libusb_device_handle* handle, int* config)
{
    count();
    const auto chip = chipOf(handle);
    if (!chip || chip->gone())
        return LIBUSB_ERROR_NO_DEVICE;
    *config = 1;
    return 0;
}

int LIBUSB_CALL libusb_set_configuration(libusb_device_handle* handle, int config)
{
    count();
    const auto chip = chipOf(handle);
    if (!chip || chip->gone())
        return LIBUSB_ERROR_NO_DEVICE;
    return config == 1 ? 0 : LIBUSB_ERROR_NOT_FOUND;
}

int LIBUSB_CALL libusb_claim_interface(libusb_device_handle* handle, int interface)
{
    count();
    const auto chip = chipOf(handle);
    return chip ? chip->claim(interface, handle) : LIBUSB_ERROR_NO_DEVICE;
}

int LIBUSB_CALL libusb_release_interface(libusb_device_handle* handle, int interface)
{
    count();
    const auto chip = chipOf(handle);
    return chip ? chip->release(interface, handle) : LIBUSB_ERROR_NO_DEVICE;
}

int LIBUSB_CALL libusb_control_transfer(libusb_device_handle* handle, uint8_t requestType, uint8_t request,
                                        uint16_t value, uint16_t index, unsigned char* data, uint16_t length,
                                        unsigned int)
{
    count();
    const auto chip = chipOf(handle);
    return chip ? chip->control(requestType, request, value, index, data, length) : LIBUSB_ERROR_NO_DEVICE;
}

int LIBUSB_CALL libusb_bulk_transfer(libusb_device_handle* handle, unsigned char endpoint, unsigned char* data,
                                     int length, int* transferred, unsigned int timeout)
{
    count();
    int ignored = 0;
    // The count is cleared before the chip is looked up, so a caller reads 0 moved bytes when the
    // device is gone. A caller may also pass no counter.
    int* moved = transferred ? transferred : &ignored;
    *moved = 0;
    const auto chip = chipOf(handle);
    return chip ? chip->bulk(endpoint, data, length, moved, timeout, handle) : LIBUSB_ERROR_NO_DEVICE;
}

struct libusb_transfer* LIBUSB_CALL libusb_alloc_transfer(int isoPackets)
{
    count();
    const size_t size = sizeof(libusb_transfer) + sizeof(libusb_iso_packet_descriptor) * static_cast<size_t>(std::max(isoPackets, 0));
    // Zeroed memory leaves the handle, flags and buffer empty, so a transfer that was never filled
    // in or submitted passes libusb_free_transfer without a complaint.
    return static_cast<libusb_transfer*>(std::calloc(1, size));
}

void LIBUSB_CALL libusb_free_transfer(struct libusb_transfer* transfer)
{
    count();
    if (!transfer)
        return;
    {
        // libusb finds the transfer's context through its device handle, or through the device that its
        // submission referenced (and now unreferences).
        Lifetimes& l = lifetimes();
        std::lock_guard lock(l.mutex);
        const auto submitted = l.submitted.find(transfer);
        if (submitted != l.submitted.end()) {
            if (l.contexts.count(submitted->second) == 0)
                releasedOutOfOrder("a transfer freed after its context's libusb_exit");
            // Forgotten with the transfer, since a later allocation may get the same address and
            // must not inherit this one's context.
            l.submitted.erase(submitted);
        }
        if (transfer->dev_handle) {
            // The handle is looked up by address before the next check reads its device: a closed
            // handle is already deleted and must not be dereferenced.
            if (l.handles.count(transfer->dev_handle) == 0)
                releasedOutOfOrder("a transfer freed after its device handle was closed (libusb_close)");
            checkUnrefLocked(transfer->dev_handle->device, "a transfer freed after its context's libusb_exit");
        }
    }
    if (transfer->flags & LIBUSB_TRANSFER_FREE_BUFFER)
        std::free(transfer->buffer);
    std::free(transfer);
}

int LIBUSB_CALL libusb_submit_transfer(struct libusb_transfer* transfer)
{
    count();
    if (transfer && transfer->dev_handle) {
        std::lock_guard lock(lifetimes().mutex);
        // Recorded before the submission itself, because the event thread may complete the
        // transfer, and its callback free it, before submit returns.
        if (transfer->dev_handle->device)
            lifetimes().submitted[transfer] = transfer->dev_handle->device->ctxId;
    }
    return EmulatedBus::instance().submit(transfer);
}

int LIBUSB_CALL libusb_cancel_transfer(struct libusb_transfer* transfer)
{
    count();
    return EmulatedBus::instance().cancel(transfer);
}

int LIBUSB_CALL libusb_handle_events_timeout_completed(libusb_context* ctx, struct timeval* tv, int* completed)
{
    count();
    // Turned into microseconds: 1 s and 500 µs give 1,000,500. Without a timeval the limit is 60
    // seconds.
    const int64_t timeout = tv ? int64_t{tv->tv_sec} * 1'000'000 + tv->tv_usec : 60'000'000;
    // (A poll goes on in any case: see EmulatedBus::handleEvents.)
    if (timeout > 0 && completed && std::atomic_ref<int>(*completed).load())
        return 0;
    return EmulatedBus::instance().handleEvents(ctx, timeout, completed);
}

int LIBUSB_CALL libusb_handle_events_timeout(libusb_context* ctx, struct timeval* tv)
{
    return libusb_handle_events_timeout_completed(ctx, tv, nullptr);
}

// Unlike the calls with a timeout, this one puts the calling thread in the role of event thread,
// which changes how those calls behave on other threads.
int LIBUSB_CALL libusb_handle_events_completed(libusb_context* ctx, int* completed)
{
    count();
    return EmulatedBus::instance().serveEvents(ctx, completed);
}

// Stays 1 between two calls of a thread that loops on libusb_handle_events_completed, because the
// role is kept after a hand-back.
int LIBUSB_CALL libusb_event_handler_active(libusb_context* ctx)
{
    count();
    return EmulatedBus::instance().hasEventThread(ctx) ? 1 : 0;
}

void LIBUSB_CALL libusb_interrupt_event_handler(libusb_context* ctx)
{
    count();
    EmulatedBus::instance().interrupt(ctx);
}

} // extern "C"
