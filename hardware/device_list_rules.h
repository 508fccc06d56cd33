#pragma once
// Rules the programs apply to the bridge device list and the driver's versions: which listed channels
// belong to one bridge chip, how a version is written, and which driver is too old.
#include <cstdint>
#include <string>

namespace ondrel::hw {

// The two channels of one bridge chip have serial numbers equal but for their last character.
bool SameBridgeChip(const std::string& serial, const std::string& otherSerial);

// "%x.%x.%x" of the version's bits 16-23, 8-15 and 0-7.
std::string FormatVersion(uint32_t version);

// True when the driver version is older than 2.12 (a version that could not be read counts as 0.0.0).
bool DriverTooOld(uint32_t version);

} // namespace ondrel::hw
