/*
 * Settles the frequency correction in ppm in three steps, each fed by the one before: the user
 * area is read, its record is unscrambled and checked, and CalibrationStep takes that value or
 * falls back on the setting text. A missing or bad record and a bad setting each add a memo line
 * instead of stopping the program, and the last resort is a correction of 0.
 */
#include "calibration_record.h"

#include "app/config/config_conversions.h"
#include "hardware/bridge_devices.h"
#include "sim/calibration_scramble.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace ondrel::app {

namespace {

constexpr const char* NotEnoughMemory = "not enough EEprom memory";
constexpr const char* BadRecord = "mauvaise valeur PPM écrite dans l'EEprom";
constexpr const char* BadSetting = "error reading Calibration ppm in Scan&Zorvel.ini";

} // namespace

EepromUserAreaRead ReadEepromUserAreaA(hw::BridgeDevices& devices)
{
    // A failed size query is not reported here and does not stop the read.
    (void)devices.GetEepromUserAreaSize();
    EepromUserAreaRead read;
    read.ok = devices.ReadEepromUserArea() == d2xx::status::ok;
    if (read.ok) {
        // The count is capped at the buffer's size, so the copy never runs past its end.
        const size_t n = std::min<size_t>(devices.EepromUserAreaCount, devices.EepromUserArea.size());
        read.bytes.assign(devices.EepromUserArea.begin(), devices.EepromUserArea.begin() + static_cast<ptrdiff_t>(n));
    }
    return read;
}

PpmRecordResult ReadEEpromAndDecodPPM(const EepromUserAreaRead& read)
{
    using namespace calibration;
    PpmRecordResult result;
    std::array<uint8_t, RecordBytes> record{};
    if (read.ok)
        std::copy_n(read.bytes.begin(), std::min(read.bytes.size(), RecordBytes), record.begin());
    if (!read.ok || read.bytes.size() < 12) {
        result.memo.emplace_back(NotEnoughMemory);
        return result;
    }

    const auto characters = RecoverRecordText(record);
    const std::string text(characters.begin(), characters.end());

    const bool marked = text[MarkerPosition] == ValidityMarker[0] && text[MarkerPosition + 1] == ValidityMarker[1];
    // The whole value field must be an integer, so one stray character rejects the record.
    const auto hundredths = ParseInteger(std::string_view(text).substr(ValuePosition, ValueLength));
    if (!marked || !hundredths) {
        result.memo.emplace_back(BadRecord);
        return result;
    }
    // The text holds hundredths of a ppm: -125 gives -1.25.
    result.ppm = *hundredths / 100.0;
    return result;
}

CalibrationOutcome CalibrationStep(const PpmRecordResult& record, std::string_view calibrationSetting)
{
    CalibrationOutcome outcome;
    outcome.memo = record.memo;
    // A valid record wins over the setting, which is then not even parsed.
    if (record.ppm) {
        outcome.CalibrationPpm = *record.ppm;
        outcome.fromEeprom = true;
        outcome.calibration_ppmTxt = FormatNumber("%2.2f (e)", outcome.CalibrationPpm);
        return outcome;
    }
    const auto setting = ParseDecimal(calibrationSetting);
    // The limit itself passes: 100 and -100 are taken, 100.5 gives 0 with an error line.
    if (setting && std::fabs(*setting) <= MaxCalibrationPpm) {
        outcome.CalibrationPpm = *setting;
    } else {
        outcome.memo.emplace_back(BadSetting);
        outcome.CalibrationPpm = 0;
    }
    outcome.calibration_ppmTxt = FormatNumber("%2.2f (i)", outcome.CalibrationPpm);
    return outcome;
}

} // namespace ondrel::app
