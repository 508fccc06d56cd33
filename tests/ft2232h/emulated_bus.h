#pragma once
// The USB bus of the emulated libusb (usb_stand_in.cpp): the emulated chips plugged into it. A test
// binary linked with the stand-in instead of libusb sees these devices, and only these, through libftdi.
// Each libusb context sees its own device objects, so that a transfer belongs to the context of the
// handle it went to, and only that context's event handling completes it.
#include "ft2232h/emulated_ft2232h.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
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
    // Completes the context's transfers finished by now and calls their callbacks (on this thread,
    // outside every lock of the bus); with none finished, lets board time pass until one is or
    // `timeoutMicros` have gone.
    int handleEvents(libusb_context* ctx, int64_t timeoutMicros);
    // Transfers submitted and not yet handed back through a callback.
    size_t transfersInFlight() const;

private:
    EmulatedBus() = default;

    struct InFlight {
        std::shared_ptr<EmulatedFt2232h> chip;
        libusb_context* ctx = nullptr;
    };

    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<EmulatedFt2232h>> chips_; // plugged in, in order; cleared by clear()
    // Every device object ever handed out stays allocated, so a pointer libusb handed out stays valid.
    std::vector<std::unique_ptr<libusb_device>> devices_;
    std::map<libusb_transfer*, InFlight> inFlight_;
    uint64_t calls_ = 0;
};

} // namespace ondrel::emu
