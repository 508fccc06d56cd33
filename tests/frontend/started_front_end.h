#pragma once
// A simulated board in virtual time with bridge device A open, the I2C master started and the
// demodulator routines ready: what the front-end fixtures build on.
#include "hardware/bridge_devices.h"
#include "hardware/clock.h"
#include "sim/sim_library.h"
#include "hardware/demod.h"
#include "hardware/i2c_master.h"
#include "sim/front_end.h"
#include "sim/scenario.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace ondrel::testing {

struct StartedFrontEnd {
    explicit StartedFrontEnd(const sim::Scenario& scenario)
    {
        std::string error;
        library = sim::SimLibrary::create(scenario, error);
        EXPECT_TRUE(library) << error;
        devices = std::make_unique<hw::BridgeDevices>(*library, [](const std::string&) {}, [](const std::string&) {});
        devices->ShowDeviceErrors = false;
        master = std::make_unique<hw::I2cMaster>(*devices, [](const std::string&) {});
        master->engine.I2cClockDivisor = 149;
        EXPECT_EQ(devices->OpenDeviceA(0), d2xx::status::ok);
        devices->DeviceOpenA = true;
        EXPECT_TRUE(master->engine.InitMpsseI2c());
        demod = std::make_unique<hw::Demod>(master->i2c, master->gpio);
    }

    sim::ChannelA& channelA() { return library->board().bridge(0).channelA(); }
    sim::FrontEnd& frontEnd() { return library->board().bridge(0).frontEnd(); }

    VirtualClock clock;
    ScopedClock scoped{clock};
    std::unique_ptr<sim::SimLibrary> library;
    std::unique_ptr<hw::BridgeDevices> devices;
    std::unique_ptr<hw::I2cMaster> master;
    std::unique_ptr<hw::Demod> demod;
};

// A front-end module of the given kind.
inline sim::FrontEndSetup Kind(int nimKind)
{
    sim::FrontEndSetup setup;
    setup.nimKind = nimKind;
    return setup;
}

// The default board carrying the given front-end module.
inline sim::Scenario BoardWith(const sim::FrontEndSetup& frontEnd)
{
    sim::Scenario scenario = sim::defaultScenario();
    scenario.bridges[0].frontEnd = frontEnd;
    return scenario;
}

} // namespace ondrel::testing
