#pragma once
// The USB bus of the emulated libusb (usb_stand_in.cpp): the emulated chips plugged into it. A test
// binary linked with the stand-in instead of libusb sees these devices, and only these, through libftdi.
#include "ft2232h/emulated_ft2232h.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

struct libusb_device;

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

    // The devices listed now (not unplugged), in the order they were plugged in.
    std::vector<libusb_device*> listed();
    // libusb calls made so far: shows that a program talks to this bus.
    uint64_t calls() const;
    void countCall();
    // The chip behind a device pointer the stand-in handed out (nullptr once the bus was cleared).
    static std::shared_ptr<EmulatedFt2232h> chipOf(libusb_device* device);

private:
    EmulatedBus() = default;

    mutable std::mutex mutex_;
    // Every device ever plugged in stays allocated, so a pointer libusb handed out stays valid.
    std::vector<std::unique_ptr<libusb_device>> devices_;
    uint64_t calls_ = 0;
};

} // namespace ondrel::emu
