#pragma once
// A display byte writer for the driver tests: it records every transfer, acknowledges as told, and can hand
// the acknowledged bytes to a simulated display as the I2C bus would.
#include "hardware/clock.h"
#include "hardware/displays/display_bus.h"
#include "sim/i2c_device.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace ondrel::testing {

struct DisplayRecorder {
    // One transfer: the address, the control byte (-1 for a single-byte transfer) and the byte.
    struct Transfer {
        uint8_t device = 0;
        int control = -1;
        uint8_t value = 0;
        friend bool operator==(const Transfer&, const Transfer&) = default;
    };

    hw::DisplayBus bus()
    {
        hw::DisplayBus b;
        b.writeSingleByte = [this](uint8_t device, uint8_t byte) { return take({device, -1, byte}); };
        b.writeRegister8 = [this](uint8_t device, uint8_t control, uint8_t value) { return take({device, control, value}); };
        return b;
    }
    // The values of the transfers with the given control byte (-1: single-byte transfers).
    std::vector<uint8_t> values(int control) const
    {
        std::vector<uint8_t> v;
        for (const Transfer& t : transfers)
            if (t.control == control)
                v.push_back(t.value);
        return v;
    }

    std::vector<Transfer> transfers;
    // Whether the n-th transfer (from 0) is acknowledged.
    std::function<bool(size_t n)> acknowledges = [](size_t) { return true; };
    // Acknowledged transfers go on to this display, each as one transaction.
    std::shared_ptr<sim::I2cDevice> display;

    VirtualClock clock;
    ScopedClock scoped{clock};

private:
    bool take(const Transfer& t)
    {
        const bool ack = acknowledges(transfers.size());
        transfers.push_back(t);
        if (ack && display) {
            display->start(false);
            if (t.control >= 0)
                display->write(static_cast<uint8_t>(t.control));
            display->write(t.value);
            display->stop();
        }
        return ack;
    }
};

} // namespace ondrel::testing
