#pragma once
// Everything that runs on one channel's command engine, as one object the program owns: the engine with
// its queue, state and lock, the I2C master and the GPIO lines. The receiver's is on device A.
#include "hardware/gpio.h"
#include "hardware/mpsse_engine.h"
#include "hardware/mpsse_i2c.h"

#include <functional>
#include <string>

namespace ondrel::hw {

struct I2cMaster {
    I2cMaster(BridgeDevices& devices, std::function<void(const std::string&)> showMessage)
        : engine(devices, std::move(showMessage)), i2c(engine), gpio(engine)
    {
    }
    I2cMaster(DevicePort port, const MpsseProfile& profile, std::function<void(const std::string&)> showMessage)
        : engine(port, profile, std::move(showMessage)), i2c(engine), gpio(engine)
    {
    }
    I2cMaster(const I2cMaster&) = delete;
    I2cMaster& operator=(const I2cMaster&) = delete;

    MpsseEngine engine;
    MpsseI2c i2c;
    Gpio gpio;
};

} // namespace ondrel::hw
