/*
 * Checks the calibration value, in ppm, that a board keeps as an encoded record in its EEPROM user
 * area. The simulator's encoder writes records, ReadEEpromAndDecodPPM turns the bytes read back
 * into a value or a memo line, and CalibrationStep then chooses between that value and the text of
 * the setting. The last test goes the longer way, from a scenario file through the simulated
 * library and the device layer to the same two calls.
 */
#include "app/config/calibration_record.h"
#include "hardware/bridge_devices.h"
#include "hardware/clock.h"
#include "sim/sim_library.h"
#include "sim/calibration_encoder.h"
#include "sim/scenario.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

using namespace ondrel;
using app::EepromUserAreaRead;

namespace {

// A user-area read of the first `count` bytes of `bytes` (the rest of a 150-byte area reads as erased).
EepromUserAreaRead UserArea(const sim::CalibrationRecord& record, size_t count)
{
    // The cut comes after the copy, so a count below 14 shortens the record itself: 12 keeps the 8
    // key bytes and the 4 value characters and drops the marker. The read is still marked ok, so
    // the decoder has only the size to go by.
    std::vector<uint8_t> area(150, 0xFF);
    std::copy(record.begin(), record.end(), area.begin());
    area.resize(count);
    return {true, area};
}

const std::string BadRecordLine = "mauvaise valeur PPM écrite dans l'EEprom";

// A key whose positions 4 and 5 store the marker as zero bytes, so a record cut after 12 bytes still
// decodes: the missing positions count as 0.
std::optional<sim::CalibrationKey> KeyWithZeroMarkerBytes(size_t firstZero)
{
    // Tries the 256 values of a key byte until the marker character at that position is stored as
    // 0. A firstZero of 12 starts at position 4 and changes two key bytes; 13 starts at position 5
    // and changes one. Anything below 12 would index ValidityMarker outside its range.
    sim::CalibrationKey key = sim::DefaultCalibrationKey;
    for (size_t p = firstZero - calibration::KeyBytes; p < 6; ++p) {
        bool found = false;
        for (int b = 0; b < 256 && !found; ++b) {
            key[p] = static_cast<uint8_t>(b);
            found = calibration::StoreCode(calibration::ValidityMarker[p - 4],
                                           calibration::PositionOffset(p, key[p])) == 0;
        }
        if (!found)
            return std::nullopt;
    }
    return key;
}

} // namespace

TEST(CalibrationRecord, EncoderRoundTrip)
{
    const std::vector<sim::CalibrationKey> keys = {
        sim::DefaultCalibrationKey, {}, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, {1, 2, 3, 4, 5, 6, 7, 8}};
    // Steps of 7 from -999 end at 9998, so the upper end, 99.99, is tried by itself further down.
    for (const auto& key : keys)
        for (int h = -999; h <= 9999; h += 7) {
            const auto record = sim::EncodeCalibrationHundredths(h, key);
            ASSERT_TRUE(record) << h;
            const app::PpmRecordResult decoded = app::ReadEEpromAndDecodPPM(UserArea(*record, 14));
            ASSERT_TRUE(decoded.ppm) << h;
            // Compared without tolerance: the decoder must give the same double as h / 100.0.
            EXPECT_EQ(*decoded.ppm, h / 100.0);
            EXPECT_TRUE(decoded.memo.empty());
        }
    // The two ends and values outside.
    EXPECT_TRUE(sim::EncodeCalibrationPpm(-9.99));
    EXPECT_TRUE(sim::EncodeCalibrationPpm(99.99));
    // The value field has four characters of hundredths, such as 0150 for 1.50; -1000 and 10000
    // would need five.
    EXPECT_FALSE(sim::EncodeCalibrationPpm(-10.0));
    EXPECT_FALSE(sim::EncodeCalibrationPpm(100.0));
    // NaN compares false with both limits, so a test for too low or too high alone would let it
    // pass.
    EXPECT_FALSE(sim::EncodeCalibrationPpm(std::nan("")));
    // The stored value is not readable as text.
    const auto record = sim::EncodeCalibrationPpm(1.5);
    EXPECT_NE(std::string(record->begin() + 8, record->begin() + 12), "0150");
}

TEST(CalibrationRecord, DecodingAndTheChoiceOfSource)
{
    const auto valid = *sim::EncodeCalibrationPpm(1.5);
    struct Case {
        const char* name;
        EepromUserAreaRead read;
        const char* setting;
        double ppm;
        const char* text;
        std::vector<std::string> memo;
    };
    // The mark (e) goes with a value from the EEPROM record and (i) with one from the setting. A
    // valid record wins, even at -1.00 against a setting of 0.5. Below 12 bytes nothing is
    // decoded; with 12 or 13 the missing positions count as 0, which under the default key does
    // not give the marker.
    const std::vector<Case> cases = {
        {"14 bytes", UserArea(valid, 14), "0", 1.5, "1.50 (e)", {}},
        {"the whole area", UserArea(valid, 150), "0", 1.5, "1.50 (e)", {}},
        {"negative", UserArea(*sim::EncodeCalibrationPpm(-1.25), 14), "0", -1.25, "-1.25 (e)", {}},
        {"-1.00 is a record", UserArea(*sim::EncodeCalibrationPpm(-1.0), 14), "0.5", -1.0, "-1.00 (e)", {}},
        {"11 bytes", UserArea(valid, 11), "0.5", 0.5, "0.50 (i)", {"not enough EEprom memory"}},
        {"failed read", {false, {}}, "0", 0, "0.00 (i)", {"not enough EEprom memory"}},
        {"12 bytes: marker lost", UserArea(valid, 12), "0", 0, "0.00 (i)", {BadRecordLine}},
        {"13 bytes: marker cut", UserArea(valid, 13), "0", 0, "0.00 (i)", {BadRecordLine}},
        {"bad marker", UserArea(sim::EncodeCalibrationFields("0150", "PM"), 14), "0", 0, "0.00 (i)", {BadRecordLine}},
        {"value not a number", UserArea(sim::EncodeCalibrationFields("01.5", "Pm"), 14), "0", 0, "0.00 (i)",
         {BadRecordLine}},
        {"erased area", UserArea(sim::CalibrationRecord{}, 0), "0", 0, "0.00 (i)", {"not enough EEprom memory"}},
        {"bad record and bad setting", UserArea(sim::EncodeCalibrationFields("0150", "xx"), 14), "1,5", 0,
         "0.00 (i)", {BadRecordLine, "error reading Calibration ppm in Scan&Zorvel.ini"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A bad record leaves its memo line ahead of the setting's, and 0 is used when both fail.
        const app::CalibrationOutcome outcome = app::CalibrationStep(app::ReadEEpromAndDecodPPM(c.read), c.setting);
        EXPECT_EQ(outcome.CalibrationPpm, c.ppm);
        EXPECT_EQ(outcome.calibration_ppmTxt, c.text);
        EXPECT_EQ(outcome.memo, c.memo);
    }
}

TEST(CalibrationRecord, ShortReadsCountMissingPositionsAsZero)
{
    for (const size_t count : {12u, 13u}) {
        const auto key = KeyWithZeroMarkerBytes(count);
        ASSERT_TRUE(key) << count;
        const auto record = *sim::EncodeCalibrationHundredths(-125, *key);
        // Confirms that the cut removes nothing but zero bytes, on which the result below rests.
        for (size_t j = count; j < calibration::RecordBytes; ++j)
            ASSERT_EQ(record[j], 0) << j;
        const app::PpmRecordResult decoded = app::ReadEEpromAndDecodPPM(UserArea(record, count));
        EXPECT_EQ(decoded.ppm, -1.25) << count;
    }
}

TEST(CalibrationRecord, ScenarioRecordReadThroughTheBridge)
{
    const auto dir = std::filesystem::temp_directory_path() / "ondrel_calibration_test";
    std::filesystem::create_directories(dir);
    const auto path = (dir / "calibrated.ini").string();
    // The stream is a temporary and closes at the end of the statement, so the file is complete
    // before it is loaded. The bridge has both raw bytes and a calibration; the record is expected
    // at the front of the area in place of 01 02 03.
    std::ofstream(path) << "[device0]\ndescription = Rendax_Pro_TS2 A\nserial = RP2X0001A\nbridge = 0\nchannel = A\n"
                           "[bridge0]\neeprom_user_area = 01 02 03\ncalibration_ppm = -1.25\n";
    sim::Scenario scenario;
    std::string error;
    ASSERT_TRUE(sim::loadScenario(path, scenario, error)) << error;
    const auto expected = *sim::EncodeCalibrationPpm(-1.25);
    ASSERT_GE(scenario.bridges.at(0).eepromUserArea.size(), expected.size());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), scenario.bridges[0].eepromUserArea.begin()));

    VirtualClock clock;
    ScopedClock installed(clock);
    auto library = sim::SimLibrary::create(scenario, error);
    ASSERT_TRUE(library) << error;
    std::vector<std::string> reported;
    // Both callbacks write to one list, which must still be empty at the end; it is declared first
    // and so outlives the devices.
    hw::BridgeDevices devices(*library, [&](const std::string& t) { reported.push_back(t); },
                              [&](const std::string& t) { reported.push_back(t); });
    ASSERT_EQ(devices.OpenDeviceA(0), d2xx::status::ok);
    const EepromUserAreaRead read = app::ReadEepromUserAreaA(devices);
    EXPECT_TRUE(read.ok);
    EXPECT_EQ(read.bytes.size(), 150u);
    const app::CalibrationOutcome outcome = app::CalibrationStep(app::ReadEEpromAndDecodPPM(read), "0");
    EXPECT_EQ(outcome.CalibrationPpm, -1.25);
    EXPECT_EQ(outcome.calibration_ppmTxt, "-1.25 (e)");
    EXPECT_TRUE(reported.empty());

    std::ofstream(path) << "[bridge0]\ncalibration_ppm = 1,5\n";
    EXPECT_FALSE(sim::loadScenario(path, scenario, error));
    EXPECT_NE(error.find("calibration_ppm"), std::string::npos) << error;
    std::filesystem::remove_all(dir);
}
