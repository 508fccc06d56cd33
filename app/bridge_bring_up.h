#pragma once
// Bridge bring-up at start-up: the driver library check, the choice of the two bridge channels by
// description and serial number, the driver version check; then the I2C master's start and the board
// edition read from the GPIO lines.
#include "receiver/receiver_state.h"
#include "startup_io.h"

#include "hardware/bridge_devices.h"
#include "hardware/device_list_rules.h"
#include "hardware/i2c_master.h"

#include <cstdint>
#include <optional>
#include <string>

namespace ondrel::app {

enum class BringUpResult {
    Ok,
    FatalStop,      // the start-up ends with the message in `fatalMessage`
    LibraryMissing, // the driver library cannot be used: the exit clean-up runs and start-up ends
};

struct BringUpOutcome {
    BringUpResult result = BringUpResult::Ok;
    std::string fatalMessage;
};

// Descriptions accepted for each channel; the Express texts only while that channel is not yet open.
bool IsChannelADescription(const std::string& description, bool channelAOpen);
bool IsChannelBDescription(const std::string& description, bool channelBOpen);

// The pairing of two channels of one chip, the version text and the driver's age (hardware/).
using hw::DriverTooOld;
using hw::FormatVersion;
using hw::SameBridgeChip;

// The I2C clock divisor of the receiver: 60 MHz / ((1 + 149) x 2) = 200 kHz.
inline constexpr uint16_t MainI2cClockDivisor = 149;

// Channel B's latency timer, set when it is opened. The chip sends a short packet (ending the USB
// transfer) once this long has gone by since its last packet without a full one: below about 255 kB/s
// (510 bytes in 2 ms) each byte reaches the program within 2 ms, above it within one 4 KiB transfer
// (16 ms at most, 0.5 ms at 8 MB/s). The chip's own 16 ms held a transfer up to 128 ms (90 ms at the
// default carrier's 45 kB/s), which the first picture and the bytes lamp waited for. It costs at most
// 500 short transfers a second on a slow or idle stream, none on a fast one; 1 ms would double that
// for a millisecond less.
inline constexpr uint8_t ChannelBLatencyMs = 2;

// The board edition from the high GPIO byte, the first channel's description and, only where
// EditionNeedsLowGpio says so, the low GPIO byte (nothing when it could not be read).
bool EditionNeedsLowGpio(uint8_t high, const std::string& firstChannelDescription);
receiver::Edition DecodeBoardEdition(uint8_t high, std::optional<uint8_t> low, const std::string& firstChannelDescription);
// The log line that names the edition.
std::string EditionMemoLine(const receiver::Edition& edition);

class BridgeBringUp {
public:
    BridgeBringUp(hw::BridgeDevices& devices, receiver::ReceiverState& state, const StartupIo& io)
        : devices_(devices), state_(state), io_(io)
    {
    }

    // Library version, device listing, channel choice and opening, driver version, in that order.
    BringUpOutcome OpenChannels();

    // Right after OpenChannels succeeded: the I2C master's start (tried twice), the check that the
    // engine left nothing behind, and the board edition.
    BringUpOutcome StartI2c(hw::I2cMaster& master);

    // Opens the chosen device as channel A / B; the open flag is set when the driver succeeded. Channel
    // B's latency timer is set then (should that fail, the stream goes on at the chip's own).
    void OpenA();
    void OpenB();

private:
    BringUpOutcome CheckLibrary();
    BringUpOutcome ChooseChannels();
    void CheckDriverVersion();
    BringUpOutcome InitI2cController(hw::MpsseEngine& engine);
    void CheckMpsseQueue(hw::MpsseEngine& engine);
    void ReadBoardEdition(hw::Gpio& gpio);

    hw::BridgeDevices& devices_;
    receiver::ReceiverState& state_;
    const StartupIo& io_;
};

} // namespace ondrel::app
