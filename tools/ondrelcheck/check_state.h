#pragma once
// The checker's state: the channels its hardware check chose and opened, the front end it found, and
// whether the media check found everything playback needs. Main thread only.
#include <cstdint>

namespace ondrel::ondrelcheck {

struct CheckState {
    uint8_t NimKind = 0;
    uint32_t DeviceIndexA = 0;
    uint32_t DeviceIndexB = 0;
    uint32_t HandleA = 0; // as listed by the driver's device information
    uint32_t HandleB = 0;
    bool ChannelAFound = false;
    bool ChannelBFound = false;
    // The hardware needs no closing.
    bool HardwareReleased = false;
    uint8_t TunerI2cAddress = 0;
    // The last media check found a sound output and every element playback needs.
    bool FiltersUsable = false;
};

// The I2C clock divisor of the checker: 60 MHz / ((1 + 149) x 2) = 200 kHz.
inline constexpr uint16_t CheckerI2cClockDivisor = 149;

} // namespace ondrel::ondrelcheck
