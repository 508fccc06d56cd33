#pragma once
// A simulated board carrying a front-end module, in virtual time, with the I2C master started and the
// front-end routines wired to a recording window.
#include "hardware/demod_fixture.h"

#include "app/receiver_state.h"
#include "frontend/front_end_init.h"
#include "hardware/tuners/tuner_probe.h"
#include "sim/front_end.h"

#include <string>
#include <vector>

namespace ondrel::testing {

struct FrontEndBoard {
    explicit FrontEndBoard(const sim::FrontEndSetup& frontEnd)
    {
        sim::Scenario scenario = sim::defaultScenario();
        scenario.bridges[0].frontEnd = frontEnd;
        std::string error;
        library = d2xx::SimLibrary::create(scenario, error);
        EXPECT_TRUE(library) << error;
        devices = std::make_unique<hw::BridgeDevices>(*library, [](const std::string&) {}, [](const std::string&) {});
        devices->ShowDeviceErrors = false;
        master = std::make_unique<hw::I2cMaster>(*devices, [](const std::string&) {});
        master->engine.I2cClockDivisor = 149;
        EXPECT_EQ(devices->OpenDeviceA(0), d2xx::status::ok);
        devices->DeviceOpenA = true;
        EXPECT_TRUE(master->engine.InitMpsseI2c());
        demod = std::make_unique<hw::Demod>(master->i2c, master->gpio);
        frontend::FrontEndView view;
        view.memo = [this](const std::string& line) { memo.push_back(line); };
        view.setBandWidthMaximum = [this](int max) { bandWidthMaximum = max; };
        view.clearLockLeds = [this] { ++lockLedClears; };
        view.tsErrorBitItem = [this] { return tsErrorBitItem; };
        init = std::make_unique<frontend::FrontEndInit>(
            *demod, state, view, [this](uint8_t kind, uint8_t address) {
                return hw::ProbeTuner(hw::TunerBus{master->i2c, demod->DemodI2cAddress}, kind, address);
            });
        channelA().clearBusLog();
    }

    sim::ChannelA& channelA() { return library->board().bridge(0).channelA(); }
    sim::FrontEnd& frontEnd() { return library->board().bridge(0).frontEnd(); }
    std::vector<Access> accesses() { return Accesses(channelA().busLog()); }

    VirtualClock clock;
    ScopedClock scoped{clock};
    std::unique_ptr<d2xx::SimLibrary> library;
    std::unique_ptr<hw::BridgeDevices> devices;
    std::unique_ptr<hw::I2cMaster> master;
    std::unique_ptr<hw::Demod> demod;
    app::ReceiverState state;
    std::vector<std::string> memo;
    int bandWidthMaximum = -1;
    int lockLedClears = 0;
    int tsErrorBitItem = 0;
    std::unique_ptr<frontend::FrontEndInit> init;
};

inline sim::FrontEndSetup Kind(int nimKind)
{
    sim::FrontEndSetup s;
    s.nimKind = nimKind;
    return s;
}

} // namespace ondrel::testing
