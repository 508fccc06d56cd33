#pragma once
// Builds the ppm calibration record of the EEPROM user area (scramble in sim/calibration_scramble.h), as
// the tool that calibrates a board would write it.
#include "sim/calibration_scramble.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace ondrel::sim {

using CalibrationRecord = std::array<uint8_t, calibration::RecordBytes>;
using CalibrationKey = std::array<uint8_t, calibration::KeyBytes>;

inline constexpr CalibrationKey DefaultCalibrationKey = {0x5C, 0xA1, 0x37, 0xE8, 0x0B, 0x92, 0x6D, 0xF4};

// A record whose value characters are `value` and whose marker characters are `marker`, both taken as they
// are (missing characters count as 0), so tests can build bad records too.
CalibrationRecord EncodeCalibrationFields(std::string_view value, std::string_view marker,
                                          const CalibrationKey& key = DefaultCalibrationKey);

// A valid record for a correction in hundredths of a ppm; nothing when it does not fit four characters
// (-999 to 9999).
std::optional<CalibrationRecord> EncodeCalibrationHundredths(int hundredths,
                                                             const CalibrationKey& key = DefaultCalibrationKey);

// A valid record for a correction in ppm, taken to the nearest hundredth; nothing when the value is not
// finite or does not fit.
std::optional<CalibrationRecord> EncodeCalibrationPpm(double ppm, const CalibrationKey& key = DefaultCalibrationKey);

// The correction (ppm) of the record at the start of a user area, as the receiver reads it; nothing when
// the area holds no valid record.
std::optional<double> CalibrationPpmOf(const std::vector<uint8_t>& userArea);

} // namespace ondrel::sim
