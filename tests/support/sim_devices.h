#pragma once
// Device-list entries of simulated scenarios, for the tests that build their own boards.
#include "sim/scenario.h"

#include <string>

namespace ondrel::testing {

// One channel of simulated bridge `bridge` (-1: a device that is no simulated bridge).
inline sim::DeviceEntry Channel(const std::string& description, const std::string& serial, int bridge, char ch)
{
    sim::DeviceEntry d;
    d.description = description;
    d.serial = serial;
    d.bridge = bridge;
    d.channel = ch;
    return d;
}

} // namespace ondrel::testing
