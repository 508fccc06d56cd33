#pragma once
// The configuration read of start-up: reads the configuration file and applies, in order, what it sets
// in the receiver state, with its log lines.
#include "config/config_read.h"
#include "receiver/receiver_state.h"

#include "hardware/bridge_devices.h"

#include <filesystem>
#include <functional>
#include <string>

namespace ondrel::app {

struct FullInitialisationView {
    std::function<void(const std::string&)> memo;
    std::function<void(const std::string&)> setNbBufferTxt;
    std::function<void(const std::string&)> setCalibrationPpmTxt;
    // Steps 7 and 8 on the window's controls (each control that changes runs its handler), given the read:
    // the switches one by one with their log lines in place, then the modes. Without it the step's lines
    // are written here.
    std::function<void(const ConfigReadResult&)> applySwitchesAndModes;
};

// Reads `configFileName` in `configDirectory` (the program's folder, or an installed program's configuration
// folder; see receiver/file_locations.h) and the programmes and UDP texts of the default file there,
// the calibration record of device A's EEPROM user area, and applies the steps to `state`. Returns the
// whole read, for the steps that drive controls and handlers of the window.
ConfigReadResult FullInitialisation(receiver::ReceiverState& state, hw::BridgeDevices& devices,
                                    const std::filesystem::path& configDirectory, const std::string& configFileName,
                                    const FullInitialisationView& view);

} // namespace ondrel::app
