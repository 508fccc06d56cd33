#pragma once
// Bridge bring-up at start-up: the driver library check, the choice of the two bridge channels by
// description and serial number, the driver version check.
#include "receiver_state.h"
#include "startup_io.h"

#include "hardware/bridge_devices.h"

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

// The two channels of one bridge chip have serial numbers equal but for their last character.
bool SameBridgeChip(const std::string& serial, const std::string& otherSerial);

// "%x.%x.%x" of the version's bits 16-23, 8-15 and 0-7.
std::string FormatVersion(uint32_t version);

// True when the driver version is older than 2.12 (a version that could not be read counts as 0.0.0).
bool DriverTooOld(uint32_t version);

class BridgeBringUp {
public:
    BridgeBringUp(hw::BridgeDevices& devices, ReceiverState& state, const StartupIo& io)
        : devices_(devices), state_(state), io_(io)
    {
    }

    // Library version, device listing, channel choice and opening, driver version, in that order.
    BringUpOutcome OpenChannels();

    // Opens the chosen device as channel A / B; the open flag is set when the driver succeeded.
    void OpenA();
    void OpenB();

private:
    BringUpOutcome CheckLibrary();
    BringUpOutcome ChooseChannels();
    void CheckDriverVersion();

    hw::BridgeDevices& devices_;
    ReceiverState& state_;
    const StartupIo& io_;
};

} // namespace ondrel::app
