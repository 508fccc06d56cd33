#pragma once
// The I2C master on the simulated board, for the benchmarks: device A open, the engine started, a
// register-file demodulator at the given address, and every USB transfer costing the given board time
// (virtual: the latency costs no real time).
#include "hardware/bridge_devices.h"
#include "hardware/clock.h"
#include "sim/sim_library.h"
#include "hardware/i2c_master.h"
#include "sim/register_file_device.h"
#include "sim/scenario.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace ondrel::bench {

struct SimI2cRig {
    SimI2cRig(int64_t roundTripMicros, uint8_t demodAddress)
    {
        std::string error;
        library = sim::SimLibrary::create(sim::defaultScenario(), error);
        if (!library) {
            std::fprintf(stderr, "%s\n", error.c_str());
            std::abort();
        }
        devices = std::make_unique<hw::BridgeDevices>(*library, nullptr, nullptr);
        devices->ShowDeviceErrors = false;
        master = std::make_unique<hw::I2cMaster>(*devices, nullptr);
        demod = std::make_shared<sim::RegisterFileDevice>(2);
        channelA().attach(demodAddress, demod);
        master->engine.I2cClockDivisor = 149;
        if (devices->OpenDeviceA(0) != d2xx::status::ok)
            std::abort();
        devices->DeviceOpenA = true;
        if (!master->engine.InitMpsseI2c())
            std::abort();
        channelA().setRoundTripMicros(roundTripMicros);
        channelA().resetUsbCounters();
    }
    sim::ChannelA& channelA() { return library->board().bridge(0).channelA(); }

    VirtualClock clock;
    ScopedClock scoped{clock};
    std::unique_ptr<sim::SimLibrary> library;
    std::unique_ptr<hw::BridgeDevices> devices;
    std::unique_ptr<hw::I2cMaster> master;
    std::shared_ptr<sim::RegisterFileDevice> demod;
};

} // namespace ondrel::bench
