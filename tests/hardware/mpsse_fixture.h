#pragma once
// A simulated board in virtual time with device A open and the I2C master on it, for the MPSSE tests.
#include "hardware/bridge_devices.h"
#include "hardware/clock.h"
#include "sim/sim_library.h"
#include "hardware/i2c_master.h"
#include "sim/register_file_device.h"
#include "sim/scenario.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace ondrel::testing {

using Bytes = std::vector<uint8_t>;

inline Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

inline Bytes repeat(const Bytes& b, int times)
{
    Bytes out;
    for (int i = 0; i < times; ++i)
        out = out + b;
    return out;
}

// The command streams of the I2C master, as sent on the wire after the engine's set-up (low GPIO
// image 0x03: SCL and SDA high).
namespace wire {
// Both lines high, SDA falls, then SCL falls; each state sent four times.
inline const Bytes start = repeat({0x80, 0x03, 0x33}, 4) + repeat({0x80, 0x01, 0x33}, 4) + Bytes{0x80, 0x00, 0x33};
// SCL high with SDA low, then SDA high, then both lines released.
inline const Bytes stop = repeat({0x80, 0x01, 0x33}, 4) + repeat({0x80, 0x03, 0x33}, 4) + Bytes{0x80, 0x03, 0x30};
// The byte clocked out, SDA released, one bit clocked in, answer now.
inline Bytes byteOut(uint8_t b) { return {0x11, 0x00, 0x00, b, 0x80, 0x00, 0x31, 0x27, 0x00, 0x87}; }
// SDA driven again after an acknowledge (sent with the next byte).
inline const Bytes sdaDriven = {0x80, 0x00, 0x33};
// SDA released, eight bits clocked in, answer now.
inline const Bytes byteIn = {0x80, 0x00, 0x31, 0x25, 0x00, 0x00, 0x87};
} // namespace wire

inline std::string hex(const Bytes& bytes)
{
    std::string s;
    char b[4];
    for (uint8_t v : bytes) {
        std::snprintf(b, sizeof b, "%02X ", v);
        s += b;
    }
    return s;
}

// The master works byte by byte unless asked to batch its transactions: the command streams above are
// that path's.
class SimBoard {
public:
    // Unless `withFrontEnd`, the bus is bare: the tests attach their own devices.
    explicit SimBoard(sim::Scenario scenario = sim::defaultScenario(), bool batched = false, bool withFrontEnd = false)
    {
        for (sim::BridgeSetup& bridge : scenario.bridges)
            if (!withFrontEnd)
                bridge.frontEnd.nimKind = 0;
        std::string error;
        library = sim::SimLibrary::create(scenario, error);
        EXPECT_TRUE(library) << error;
        devices = std::make_unique<hw::BridgeDevices>(
            *library, [this](const std::string& m) { messages.push_back(m); },
            [this](const std::string& m) { messages.push_back(m); });
        devices->ShowDeviceErrors = false;
        master = std::make_unique<hw::I2cMaster>(*devices, [this](const std::string& m) { messages.push_back(m); });
        master->engine.I2cClockDivisor = 149;
        master->engine.setBatched(batched);
    }

    sim::ChannelA& channelA() { return library->board().bridge(0).channelA(); }
    hw::MpsseEngine& engine() { return master->engine; }
    hw::MpsseI2c& i2c() { return master->i2c; }
    hw::Gpio& gpio() { return master->gpio; }

    bool openA()
    {
        if (devices->OpenDeviceA(0) != d2xx::status::ok)
            return false;
        devices->DeviceOpenA = true;
        return true;
    }
    // Opens device A and starts the I2C master; the record starts after that.
    bool start()
    {
        if (!openA() || !engine().InitMpsseI2c())
            return false;
        channelA().clearTrace();
        channelA().clearBusLog();
        channelA().clearGpioHistory();
        channelA().resetUsbCounters();
        return true;
    }
    std::shared_ptr<sim::RegisterFileDevice> attach(uint8_t address, int pointerBytes, uint32_t size = 0)
    {
        auto device = std::make_shared<sim::RegisterFileDevice>(pointerBytes, size);
        channelA().attach(address, device);
        return device;
    }
    // How often the master put this byte on the bus.
    int written(uint8_t value)
    {
        int n = 0;
        for (const auto& e : channelA().busLog())
            n += e.kind == sim::I2cEvent::Kind::Byte && !e.read && e.value == value;
        return n;
    }

    VirtualClock clock;
    ScopedClock scoped{clock};
    std::unique_ptr<sim::SimLibrary> library;
    std::unique_ptr<hw::BridgeDevices> devices;
    std::unique_ptr<hw::I2cMaster> master;
    std::vector<std::string> messages;
};

} // namespace ondrel::testing
