#pragma once
// How a program drives one MPSSE channel: the directions of the low GPIO byte in each bus state, the
// high GPIO byte at set-up and after a front-end reset, how long START holds each line state, and the
// few habits in which the receiver, the test bench's master channel and the test bench's aux channel
// differ. The bus conditions and transfers are the same routines on every profile.
#include <cstdint>

namespace ondrel::hw {

struct MpsseProfile {
    // Low GPIO byte.
    uint8_t lowImageAtSetUp;       // the image the set-up writes
    uint8_t lowDirectionsAtSetUp;  // the directions the set-up writes
    uint8_t lowDirections;         // START and STOP (the I2C lines driven)
    uint8_t lowDirectionsSdaIn;    // SDA released while an answer bit or byte is clocked in
    uint8_t lowDirectionsSdaOut;   // SDA driven again after the answer
    uint8_t lowDirectionsReleased; // the last state of a STOP: both I2C lines released
    // High GPIO byte at set-up and after a front-end reset pulse (the reset line is bit 0, active low).
    uint8_t highIdle;
    uint8_t highDirections;
    // START holds each line state a fixed number of writes (4, 4, 1), or a number derived from the clock
    // divisor (divisor div 29 + 1, div 14 + 1, div 14 + 1).
    bool startHoldsFromDivisor;
    // Message boxes shown when the byte write cannot queue its bits (only while the device is closed);
    // nullptr: none, the write just fails.
    const char* bitsOutFailedBox;
    const char* bitsInFailedBox;
    // Display and repeater transfers clear bit 4 of the low image first (the second LNB supply's 18 V
    // line on the master channel, so the next START drives it low).
    bool clearLowBit4BeforeTransfers;
    // The value that opens the repeater at 0xD0 in the register read that opens it there.
    uint8_t openAtD0RepeaterValue;
    // The pause after each LNA register write.
    uint32_t lnaWritePauseMs;
    // Each I2C transaction is sent whole in one write and its answers taken with one waiting read; a
    // transaction that is refused or whose answer is not what was asked for is done again byte by byte.
    // Off: every byte is a write of its own and its answer is polled for.
    bool batchTransactions;
};

// The receiver's channel A.
inline constexpr MpsseProfile ReceiverProfile{
    0x03, 0x33, 0x33, 0x31, 0x33, 0x30, 0x6F, 0xF1, false, nullptr, nullptr, false, 0xC8, 1, true,
};
// The test bench's master channel (device A): the receiver's bus, but the stream LEDs lit at rest.
inline constexpr MpsseProfile BenchMasterProfile{
    0x03, 0x33, 0x33, 0x31, 0x33, 0x30, 0x0F, 0xF1, false, "pb scanoutA", "pb scanInA", true, 0xB8, 5, false,
};
// The test bench's aux channel (device C): bit 4 of the low byte is driven only by START and STOP, the
// lower four high lines are outputs at 1, and START holds scale with the clock divisor.
inline constexpr MpsseProfile BenchAuxProfile{
    0x13, 0x03, 0x13, 0x01, 0x03, 0x10, 0x0F, 0x0F, true, "pb scanoutC", "pb scanInC", true, 0xB8, 5, false,
};

// How many times START sends each of its three line states: both lines high, SDA low, both low.
struct StartHolds {
    int bothHigh;
    int sdaLow;
    int bothLow;
    friend bool operator==(const StartHolds&, const StartHolds&) = default;
};
StartHolds StartHoldCounts(const MpsseProfile& profile, uint16_t clockDivisor);

} // namespace ondrel::hw
