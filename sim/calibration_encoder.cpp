/*
 * Turns a ppm correction into the scrambled EEPROM record and back. The encoders build on one
 * another: ppm is rounded to hundredths, written as four characters and stored with the marker
 * under the key bytes. The decoder undoes this and accepts a record just with its marker and a
 * full number.
 */
#include "calibration_encoder.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace ondrel::sim {

CalibrationRecord EncodeCalibrationFields(std::string_view value, std::string_view marker, const CalibrationKey& key)
{
    using namespace calibration;
    std::array<uint8_t, RecordBytes - KeyBytes> codes{};
    for (size_t i = 0; i < ValueLength && i < value.size(); ++i)
        codes[i] = static_cast<uint8_t>(value[i]);
    for (size_t i = 0; i < ValidityMarker.size() && i < marker.size(); ++i)
        codes[ValueLength + i] = static_cast<uint8_t>(marker[i]);

    CalibrationRecord record{};
    for (size_t p = 0; p < KeyBytes; ++p)
        record[p] = key[p];
    // Stored byte 8 uses the offset of position 0 and byte 13 that of position 5, worked out from
    // the key byte there, so a reader can rebuild it from the record alone.
    for (size_t j = KeyBytes; j < RecordBytes; ++j) {
        const size_t p = j % KeyBytes;
        record[j] = StoreCode(codes[j - KeyBytes], PositionOffset(p, key[p]));
    }
    return record;
}

std::optional<CalibrationRecord> EncodeCalibrationHundredths(int hundredths, const CalibrationKey& key)
{
    if (hundredths < -999 || hundredths > 9999)
        return std::nullopt;
    char text[8];
    std::snprintf(text, sizeof text, "%04d", hundredths); // "0150", "-125", "-005"
    return EncodeCalibrationFields(text, {calibration::ValidityMarker.data(), calibration::ValidityMarker.size()},
                                   key);
}

std::optional<CalibrationRecord> EncodeCalibrationPpm(double ppm, const CalibrationKey& key)
{
    const double hundredths = std::round(ppm * 100.0);
    // Checked as a double, because converting an infinite, NaN or too large value to int is
    // undefined. 1.254 ppm becomes 125 and passes.
    if (!std::isfinite(hundredths) || hundredths < -999 || hundredths > 9999)
        return std::nullopt;
    return EncodeCalibrationHundredths(static_cast<int>(hundredths), key);
}

std::optional<double> CalibrationPpmOf(const std::vector<uint8_t>& userArea)
{
    using namespace calibration;
    if (userArea.size() < RecordBytes)
        return std::nullopt;
    CalibrationRecord record{};
    std::copy_n(userArea.begin(), RecordBytes, record.begin());
    const auto text = RecoverRecordText(record);
    if (text[MarkerPosition] != ValidityMarker[0] || text[MarkerPosition + 1] != ValidityMarker[1])
        return std::nullopt;
    int hundredths = 0;
    const char* first = text.data() + ValuePosition;
    const auto [end, ec] = std::from_chars(first, first + ValueLength, hundredths);
    // The number must fill the four characters: "-125" gives -1.25, while "12x4" stops at the x
    // and is refused.
    if (ec != std::errc() || end != first + ValueLength)
        return std::nullopt;
    return hundredths / 100.0;
}

} // namespace ondrel::sim
