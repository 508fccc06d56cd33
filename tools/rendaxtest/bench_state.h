#pragma once
// The bench window's state: the devices its scan chose for the four roles, the board it found, and what
// the NIM test counts. Main thread only.
#include <cstdint>
#include <string>

namespace ondrel::rendaxtest {

// The device the scan chose for one role (A: master I2C, B: TS2, C: aux I2C, D: TS1).
struct DeviceRole {
    uint32_t DeviceIndex = 0; // driver list index
    uint32_t Handle = 0;      // the handle GetDeviceInfoDetail listed for it (0: none)
    std::string Serial;       // recorded once the device is used; pairs the two channels of one chip
    bool ChannelFound = false;
};

// The board class the master channel's initialisation finds.
struct BoardClass {
    bool BoardUsbNim = false;
    bool BoardPlain = false;
    bool BoardExpress = false;
    bool BoardPro = false;
    bool ProPcb = false;
    bool BoardV2 = false;
    bool BoardV2Plus = false;
    bool BoardPro2 = false;
    friend bool operator==(const BoardClass&, const BoardClass&) = default;
};

struct BenchState {
    DeviceRole A, B, C, D;
    // The last description the scan read (before the first one: the device count in decimal).
    std::string LastDescription;
    // The description of the device the scan opened as A: the board-class rules look at it.
    std::string DescriptionA;
    bool DeviceBPresent = false; // the TS2 device answers; kept by the timer
    bool MasterReady = false;    // the master channel was initialised and the board classified
    BoardClass Board;
    uint32_t UserAreaSize = 0; // EEPROM user area of device A, as last read by the master initialisation
    uint8_t NimKind = 0;
    uint8_t DemodI2cAddress = 0;
    uint32_t I2cErrorCount = 0;

    // A handle of device B is open (the window's or the timer's), to be closed once.
    bool HoldsB = false;
    // The caption has its "device B present" suffix.
    bool CaptionNoted = false;
    // The master channel's engine was set up (it can drive the GPIO lines).
    bool MasterStarted = false;
};

} // namespace ondrel::rendaxtest
