// libFuzzer target of the EEPROM user area and the calibration record in it: any bytes as the first 256
// bytes read from the bridge's configuration EEPROM (fewer: a short read), the count of a user-area read
// and the Calibration_ppm setting from the rest. The user area is located as the libftdi back-end locates
// it, read as its user-area read reads it, and its first bytes decoded as start-up decodes the record.
// Checks what must hold for any EEPROM: the user area lies between the header and the checksum word, a
// read never reaches outside the image, a valid record gives a correction its encoder gives back, and the
// correction in force is finite, within range for the setting, and labelled with its source.
#include "app/config/calibration_record.h"
#include "hardware/d2xx/ftdi_eeprom_user_area.h"
#include "sim/calibration_encoder.h"

#include "hardware/fuzz/fuzz_support.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

namespace d2xx = ondrel::d2xx;

using ondrel::fuzz::Check;

bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace ondrel::app;
    FuzzedDataProvider input(data, size);
    const std::vector<uint8_t> image = input.ConsumeBytes<uint8_t>(d2xx::eepromReadBytes);
    const uint32_t asked = input.ConsumeIntegralInRange<uint32_t>(0, 400);
    const std::string setting = input.ConsumeRemainingBytesAsString();

    // The user area as the back-end finds it, and the back-end's read of it.
    const d2xx::EepromUserArea area = d2xx::locateUserArea(image);
    EepromUserAreaRead read;
    if (area.status == d2xx::status::ok) {
        Check(area.eepromBytes == 128 || area.eepromBytes == 256);
        Check(area.offset >= d2xx::eepromHeaderBytes);
        Check(area.offset + area.size == area.eepromBytes - 2); // up to the checksum word
        const size_t got = std::min<size_t>(asked, area.size);
        Check(area.offset + got <= image.size());
        read.ok = true;
        read.bytes.assign(image.begin() + static_cast<ptrdiff_t>(area.offset),
                          image.begin() + static_cast<ptrdiff_t>(area.offset + got));
    } else {
        Check(area.status == d2xx::status::eepromNotPresent || area.status == d2xx::status::eepromNotProgrammed);
    }

    // The record at the start of what was read.
    const PpmRecordResult record = ReadEEpromAndDecodPPM(read);
    if (record.ppm) {
        Check(record.memo.empty());
        Check(std::isfinite(*record.ppm) && *record.ppm >= -9.99 && *record.ppm <= 99.99);
        // The encoder gives the same correction back, whatever key the record was stored with.
        const auto again = ondrel::sim::EncodeCalibrationPpm(*record.ppm);
        Check(again.has_value());
        const EepromUserAreaRead reread{true, std::vector<uint8_t>(again->begin(), again->end())};
        Check(ReadEEpromAndDecodPPM(reread).ppm == record.ppm);
    } else {
        Check(record.memo.size() == 1);
    }

    const CalibrationOutcome outcome = CalibrationStep(record, setting);
    Check(std::isfinite(outcome.CalibrationPpm));
    Check(outcome.fromEeprom == record.ppm.has_value());
    if (outcome.fromEeprom) {
        Check(outcome.CalibrationPpm == *record.ppm && EndsWith(outcome.calibration_ppmTxt, " (e)"));
    } else {
        Check(std::fabs(outcome.CalibrationPpm) <= MaxCalibrationPpm && EndsWith(outcome.calibration_ppmTxt, " (i)"));
    }
    return 0;
}
