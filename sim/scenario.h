#pragma once
// What a simulated set-up looks like: the driver library, the device list and the bridges behind it.
// Loaded from an ini file (format in sim/README.md) or built in.
#include "carrier_setup.h"
#include "display_setup.h"
#include "front_end_setup.h"
#include "gpio_pins.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ondrel::sim {

// One entry of the driver's device list: one channel of a bridge, or an unrelated device.
struct DeviceEntry {
    std::string description;
    std::string serial;
    int bridge = -1;    // index into Scenario::bridges, -1 for a device that is not a simulated bridge
    char channel = 'A'; // 'A' (I2C and GPIO) or 'B' (transport stream)
    uint32_t type = 6;  // FT2232H
    uint32_t id = 0x04036010;
    uint32_t locId = 0;
    bool failSerial = false;      // reading its serial number fails
    bool failDescription = false; // reading its description fails
    bool heldElsewhere = false;   // another process holds it: opening fails
};

// An I2C device that refuses (does not acknowledge) a byte: its address, or the byte that follows
// `after` acknowledged bytes of a transaction (the address counts as the first).
struct NackFault {
    uint8_t address = 0; // 8-bit write address of the device
    int after = 0;       // 0: the address byte itself
    int times = -1;      // refusals before the device answers normally again; -1: always
    int from = 0;        // the device's transaction (each address byte to it counts) the fault starts at
};

struct BridgeSetup {
    // EEPROM user area.
    uint32_t eepromUserAreaSize = 150;
    std::vector<uint8_t> eepromUserArea;
    // Channel B: the transport stream, looped; empty path = a generated test stream.
    std::string tsFile;
    uint64_t tsByteRate = 250'000; // bytes per second; 0 = as fast as it is read
    int64_t unplugAtMicros = -1;   // time (since the board started) at which the bridge goes away
    // Channel A: levels of the GPIO input lines (all pulled high unless the scenario says otherwise).
    uint8_t gpioLowInputs = 0xFF;  // bit 7 clear on the Pro2 edition
    uint8_t gpioHighInputs = 0xFF; // bits 2 and 3: the edition
    GpioWiring gpioWiring = GpioWiring::Receiver; // aux: a board's second bridge chip
    // Channel A: the cost of each USB transfer and the command engine's faults.
    int64_t usbRoundTripMicros = 0;       // time every write, queue-status poll and read takes
    bool busTime = true;                  // a write also takes the line time of what the engine clocks
    bool engineSilent = false;            // the command engine never answers
    std::vector<uint8_t> unknownCommands; // commands the engine treats as invalid (answers 0xFA, command)
    std::vector<uint8_t> staleAnswers;    // bytes that turn up in the receive queue...
    int64_t staleAnswersAtMicros = 0;     // ...this long after the engine first enters MPSSE mode
    std::vector<NackFault> nackFaults;
    // The front-end module on channel A's I2C bus (keys in sim/README.md).
    FrontEndSetup frontEnd;
    // The carriers on its antenna inputs; with none, channel B runs free (tsFile at tsByteRate).
    std::vector<CarrierSetup> carriers;
    // How far the tuner's reference is off, in ppm (its local oscillators sit that much low); nothing:
    // the correction its calibration record holds (0 without a record).
    std::optional<double> loErrorPpm;
    // The front-panel displays on the same bus (keys in sim/README.md).
    DisplaySetup displays;
};

struct Scenario {
    bool libraryPresent = true;
    uint32_t libraryVersion = 0x00010500;
    uint32_t driverVersion = 0x00060100;
    bool driverVersionFails = false;
    std::vector<DeviceEntry> devices;
    std::vector<BridgeSetup> bridges;
};

// The built-in set-up: one Rendax-Pro (both channels, A listed first) with the default carrier on input A.
Scenario defaultScenario();

// Reads a scenario file. Relative file names inside it are taken from the file's directory.
bool loadScenario(const std::string& path, Scenario& scenario, std::string& error);

} // namespace ondrel::sim
