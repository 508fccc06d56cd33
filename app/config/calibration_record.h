#pragma once
// The board's frequency calibration: the ppm record in the bridge EEPROM's user area (its scramble is in
// sim/calibration_scramble.h, shared with the simulated board), the choice between that record and the
// [NIMcalibration] Calibration_ppm setting, and the correction the tuning areas apply.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ondrel::hw {
class BridgeDevices;
}

namespace ondrel::app {

// Calibration_ppm values beyond this are refused: no board is that far off.
inline constexpr double MaxCalibrationPpm = 100.0;

// What reading the EEPROM user area of bridge device A gave.
struct EepromUserAreaRead {
    bool ok = false;            // the read succeeded
    std::vector<uint8_t> bytes; // the bytes read, as many as the count read
};

// The size query and the read of the user area of device A (which must be open).
EepromUserAreaRead ReadEepromUserAreaA(hw::BridgeDevices& devices);

struct PpmRecordResult {
    std::optional<double> ppm;      // the correction of a valid record; nothing when there is none
    std::vector<std::string> memo;  // lines for the log memo
};

// Decodes the calibration record at the start of the user area. Reads of fewer than 14 bytes leave the
// missing positions 0; fewer than 12 bytes, a failed read, a wrong marker or a value that is not a decimal
// integer give no correction, with the memo line saying why.
PpmRecordResult ReadEEpromAndDecodPPM(const EepromUserAreaRead& read);

// The calibration in force and its text for `calibration_ppmTxt`.
struct CalibrationOutcome {
    double CalibrationPpm = 0;
    std::string calibration_ppmTxt; // the value with two decimals and "(e)" (record) or "(i)" (setting)
    bool fromEeprom = false;
    std::vector<std::string> memo;
};

// The record's value when there is one, else the Calibration_ppm setting; a setting that is not a finite
// decimal number within +-MaxCalibrationPpm gives 0 with an error line.
CalibrationOutcome CalibrationStep(const PpmRecordResult& record, std::string_view calibrationSetting);

} // namespace ondrel::app
