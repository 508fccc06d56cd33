#pragma once
// The GPIO lines of an MPSSE channel. On the receiver's device A (and the test bench's master channel):
// the board edition inputs, the LNB supplies of both inputs, the two transport-stream LEDs (active low)
// and the front-end reset line (active low). The levels at rest come from the engine's profile.
//
// The high byte is changed by read-modify-write under I2cLock. Its output lines are always taken from
// the shadow of the last value written, never from what a read returned: a failed or garbled read must
// not write back a low reset line or a switched LNB supply.
#include "hardware/mpsse_engine.h"

#include <cstdint>
#include <optional>

namespace ondrel::hw {

class Gpio {
public:
    // High byte, LNB flag: LNB supply of input A off, on at 13 V, on at 18 V (bit 4 on, bit 7 18 V).
    static constexpr uint8_t LnbOff = 0x01;
    static constexpr uint8_t Lnb13V = 0x11;
    static constexpr uint8_t Lnb18V = 0x91;
    // Low byte upper nibble: the second supply off, on at 13 V, on at 18 V (bit 5 on, bit 4 18 V).
    static constexpr uint8_t LnbBOff = 0x00;
    static constexpr uint8_t LnbB13V = 0x20;
    static constexpr uint8_t LnbB18V = 0x30;

    explicit Gpio(MpsseEngine& engine) : engine_(engine) {}

    // The byte read from the pins; nothing when the engine did not answer.
    std::optional<uint8_t> ReadHighGpio();
    std::optional<uint8_t> ReadLowGpio();
    // Changes bits of the high byte: with `ledFlag` bits 5 and 6 (the LEDs), with `lnbFlag` bits 4 and
    // 7 (the LNB supply) are taken from `value`.
    bool SetHighGpioBits(uint8_t value, bool ledFlag, bool lnbFlag);
    // Writes the whole high byte with the given directions, then lets the lines settle 10 ms.
    bool SetHighGpio(uint8_t value, uint8_t directions);
    // Sets the upper four bits of the low byte, keeping the I2C line state below them.
    bool SetLowGpioHighNibble(uint8_t value);
    // Holds the front-end reset low for 10 ms; the whole high byte is rewritten to the profile's idle
    // byte, so afterwards the LNB supply is off (13 V) and the LEDs as at set-up.
    bool PulseFrontEndReset();
    bool WriteTsLeds(bool firstOn, bool secondOn);

private:
    std::optional<uint8_t> ReadGpioLocked(uint8_t command);
    // Writes the high byte, keeps it as the shadow when written, waits 10 ms. The caller holds I2cLock.
    bool WriteHighLocked(uint8_t value, uint8_t directions);

    MpsseEngine& engine_;
};

} // namespace ondrel::hw
