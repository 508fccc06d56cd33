/*
 * Produces a simulation setup, either a built-in one or one read from an INI file. loadScenario()
 * first refuses overlong lines, then lets the INI reader call Loader::handler for each key; set()
 * picks the setter by section, and the setters fill maps keyed by section number. Only after the
 * whole file is read are devices, bridges and carriers joined, because sections may come in any
 * order and refer to each other. The caller's scenario is replaced only on success.
 */
#include "scenario.h"

#include "calibration_encoder.h"
#include "scenario_numbers.h"
#include "stream_file.h"

#include <ini.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>

namespace ondrel::sim {

Scenario defaultScenario()
{
    Scenario s;
    s.devices.push_back({"Rendax_Pro_TS2 A", "RP2X0001A", 0, 'A'});
    s.devices.push_back({"Rendax_Pro_TS2 B", "RP2X0001B", 0, 'B'});
    s.devices[0].locId = 0x0111;
    s.devices[1].locId = 0x0112;
    s.bridges.push_back({});
    // The Pro2 edition: high GPIO bit 2 and low GPIO bit 7 clear.
    s.bridges[0].gpioHighInputs = 0x0A;
    s.bridges[0].gpioLowInputs = 0x48;
    // The board was calibrated: its user area begins with a record of +0.50 ppm.
    if (const auto record = EncodeCalibrationPpm(0.5))
        s.bridges[0].eepromUserArea.assign(record->begin(), record->end());
    s.bridges[0].carriers.push_back({});
    return s;
}

namespace {

// Separators are dropped before the digits are paired, so "0A:1B", "0A1B" and "0 A 1 B" are the
// same two bytes. Empty text is a valid empty list. On failure `out` may already hold the leading
// bytes.
bool parseHexBytes(std::string_view text, std::vector<uint8_t>& out)
{
    out.clear();
    std::string digits;
    for (char c : text)
        if (c != ' ' && c != ',' && c != ':')
            digits += c;
    if (digits.size() % 2)
        return false;
    for (size_t i = 0; i < digits.size(); i += 2) {
        uint8_t b = 0;
        // Both digits must be consumed: "1G" stops after one digit and is refused, as is a "0x"
        // prefix.
        auto [end, ec] = std::from_chars(digits.data() + i, digits.data() + i + 2, b, 16);
        if (ec != std::errc() || end != digits.data() + i + 2)
            return false;
        out.push_back(b);
    }
    return true;
}

// The largest section number of a kind ([device63], [bridge63], [carrier63]): each bridge costs its
// channel B queue (1 MiB), so a scenario cannot ask for an unbounded number of them.
constexpr int64_t lastSectionNumber = 63;
// Bounds the size key of the user area and also the length of each hex byte list.
constexpr int64_t largestUserArea = 65536;
constexpr int64_t largestByteRate = 100'000'000; // above the fastest carrier's stream
constexpr int64_t largestUnplugMs = 1'000'000'000; // about 11 days
constexpr int64_t largestMicros = 3'600'000'000; // an hour
constexpr int64_t uint32Max = 0xFFFFFFFF;

// Collects the file's contents while it is parsed. The first key of a section creates its map
// entry with default values, and a section that appears again adds to the same entry.
struct Loader {
    Scenario scenario;
    std::filesystem::path directory;
    std::map<int, DeviceEntry> devices;
    std::map<int, BridgeSetup> bridges;
    std::map<int, CarrierSetup> carriers;
    std::string error;

    // Keeps the first message only, since the reader carries on after a refused line and later
    // failures must not replace it. Returns false so that callers can return its result directly.
    bool fail(const std::string& section, const std::string& name, const std::string& why)
    {
        if (error.empty())
            error = "[" + section + "] " + (name.empty() ? "" : name + ": ") + why;
        return false;
    }

    // A section [<prefix><n>]: false when the section has another name; `valid` false when the number
    // is not one of 0 to 63.
    static bool indexed(std::string_view section, std::string_view prefix, int& index, bool& valid)
    {
        // The return value says whether the section is of this kind, `valid` whether its number is
        // usable. "device64" therefore returns true with `valid` false, which lets set() report
        // the numbering rule instead of an unknown section.
        if (section.substr(0, prefix.size()) != prefix)
            return false;
        int64_t v = 0;
        valid = ParseScenarioInt(section.substr(prefix.size()), v) && v >= 0 && v <= lastSectionNumber;
        index = valid ? static_cast<int>(v) : 0;
        return true;
    }

    // Like the other setters, returns false with the reason in `why`; set() adds the section and
    // key names to it.
    bool setLibrary(const std::string& name, const std::string& value, std::string& why)
    {
        int64_t n = 0;
        if (name == "present" || name == "driver_version_fails") {
            if (!ParseBoundedInt(value, 0, 1, n, why))
                return false;
            (name == "present" ? scenario.libraryPresent : scenario.driverVersionFails) = n != 0;
        } else if (name == "version" || name == "driver_version") {
            if (!ParseBoundedInt(value, 0, uint32Max, n, why))
                return false;
            (name == "version" ? scenario.libraryVersion : scenario.driverVersion) = static_cast<uint32_t>(n);
        } else {
            why = "unknown key";
            return false;
        }
        return true;
    }

    bool setDevice(DeviceEntry& d, const std::string& name, const std::string& value, std::string& why)
    {
        int64_t n = 0;
        if (name == "description")
            d.description = value;
        else if (name == "serial")
            d.serial = value;
        else if (name == "channel") {
            // The whole text is compared, so "a" and "AB" are refused. The comma expression stores
            // the reason and then returns false.
            if (value != "A" && value != "B")
                return why = "must be A or B", false;
            d.channel = value[0];
        } else if (name == "bridge") {
            // -1 is accepted and stands for no bridge: when loadScenario() counts bridges, it adds
            // 1 and gets 0.
            if (!ParseBoundedInt(value, -1, lastSectionNumber, n, why))
                return false;
            d.bridge = static_cast<int>(n);
        } else if (name == "type" || name == "id" || name == "loc_id") {
            if (!ParseBoundedInt(value, 0, uint32Max, n, why))
                return false;
            (name == "type" ? d.type : name == "id" ? d.id : d.locId) = static_cast<uint32_t>(n);
        } else if (name == "fail_serial" || name == "fail_description" || name == "held") {
            if (!ParseBoundedInt(value, 0, 1, n, why))
                return false;
            (name == "fail_serial" ? d.failSerial : name == "fail_description" ? d.failDescription : d.heldElsewhere) =
                n != 0;
        } else {
            why = "unknown key";
            return false;
        }
        return true;
    }

    // Keys whose values are not whole numbers must be handled before the integer parse further
    // down. A text key placed after it would be refused as not a number, which is also how an
    // unknown key with a text value is reported.
    bool setBridge(BridgeSetup& b, const std::string& name, const std::string& value, std::string& why)
    {
        int64_t n = 0;
        if (name == "calibration_ppm") {
            // The user area begins with a calibration record for this correction.
            double ppm = 0;
            // Text that does not parse and a value the encoder rejects both end up as an empty
            // record and share one message.
            const auto record = ParseScenarioDouble(value, ppm) ? EncodeCalibrationPpm(ppm) : std::nullopt;
            if (!record)
                return why = "not a ppm value from -9.99 to 99.99: " + value, false;
            // Grows the area just enough for the record; bytes already present beyond it are kept.
            // The order of keys in the file matters: an eeprom_user_area after calibration_ppm
            // replaces the record, while one before it has only its beginning overwritten.
            if (b.eepromUserArea.size() < record->size())
                b.eepromUserArea.resize(record->size(), 0xFF);
            std::copy(record->begin(), record->end(), b.eepromUserArea.begin());
            return true;
        }
        if (name == "eeprom_user_area" || name == "unknown_commands" || name == "stale_answers") {
            std::vector<uint8_t>& bytes = name == "eeprom_user_area" ? b.eepromUserArea
                                          : name == "unknown_commands" ? b.unknownCommands
                                                                       : b.staleAnswers;
            if (!parseHexBytes(value, bytes))
                return why = "bad hex bytes", false;
            if (bytes.size() > static_cast<size_t>(largestUserArea))
                return why = "more than " + std::to_string(largestUserArea) + " bytes", false;
            return true;
        }
        if (name == "ts_file") {
            std::filesystem::path p(value);
            // A relative path is taken from the scenario file's directory, not from the process's
            // working directory. The stream file is examined during loading, so a refusal is
            // reported against this key.
            b.tsFile = (p.is_absolute() ? p : directory / p).string();
            why = StreamFileRefusal(b.tsFile);
            return why.empty();
        }
        if (name == "gpio_wiring") {
            if (value != "receiver" && value != "aux")
                return why = "must be receiver or aux", false;
            b.gpioWiring = value == "aux" ? GpioWiring::Aux : GpioWiring::Receiver;
            return true;
        }
        if (name == "lo_error_ppm") {
            double ppm = 0;
            if (!ParseBoundedDouble(value, -100, 100, ppm, why))
                return false;
            b.loErrorPpm = ppm;
            return true;
        }
        if (!ParseScenarioInt(value, n))
            return why = "not a number: " + value, false;
        // A true result means the key belongs to the front end and ends the search; `why` then
        // tells whether the value was accepted. The display keys work the same way.
        if (SetFrontEndKey(b.frontEnd, name, n, why))
            return why.empty();
        if (SetDisplayKey(b.displays, name, n, why))
            return why.empty();
        struct Bounded {
            const char* key;
            int64_t low, high;
        };
        // Holds only names and ranges; the assignments follow below. A new row also needs its own
        // branch there, because the final else treats whatever remains as one of the nack keys and
        // would store it in the fault.
        static const Bounded bounds[] = {
            {"eeprom_user_area_size", 0, largestUserArea},
            {"ts_rate", 0, largestByteRate},
            {"unplug_at_ms", -1, largestUnplugMs},
            {"gpio_low_inputs", 0, 0xFF},
            {"gpio_high_inputs", 0, 0xFF},
            {"usb_round_trip_us", 0, 1'000'000},
            {"bus_time", 0, 1},
            {"engine_silent", 0, 1},
            {"stale_answers_at_us", 0, largestMicros},
            {"nack_address", 0, 0xFF},
            {"nack_after", 0, 1'000'000},
            {"nack_times", -1, 1'000'000'000},
            {"nack_from", 0, 1'000'000'000},
        };
        const auto bound = std::find_if(std::begin(bounds), std::end(bounds), [&](const Bounded& k) { return name == k.key; });
        if (bound == std::end(bounds))
            return why = "unknown key", false;
        if (!ParseBoundedInt(value, bound->low, bound->high, n, why))
            return false;
        // The value has passed its range check by now, so the narrowing casts lose nothing. For
        // unplug_at_ms, 1500 becomes 1,500,000 microseconds, while -1 stays -1 and is not scaled.
        if (name == "eeprom_user_area_size")
            b.eepromUserAreaSize = static_cast<uint32_t>(n);
        else if (name == "ts_rate")
            b.tsByteRate = static_cast<uint64_t>(n);
        else if (name == "unplug_at_ms")
            b.unplugAtMicros = n < 0 ? -1 : n * 1000;
        else if (name == "gpio_low_inputs")
            b.gpioLowInputs = static_cast<uint8_t>(n);
        else if (name == "gpio_high_inputs")
            b.gpioHighInputs = static_cast<uint8_t>(n);
        else if (name == "usb_round_trip_us")
            b.usbRoundTripMicros = n;
        else if (name == "bus_time")
            b.busTime = n != 0;
        else if (name == "engine_silent")
            b.engineSilent = n != 0;
        else if (name == "stale_answers_at_us")
            b.staleAnswersAtMicros = n;
        else {
            // One fault per bridge in a file; the four keys describe it.
            b.nackFaults.resize(1);
            // Resizing to one leaves an existing fault untouched, so the four keys can come in any
            // order and those not given keep their defaults.
            NackFault& f = b.nackFaults[0];
            // The lowest bit, which is the read/write bit of an I2C address byte, is cleared: 0xD1
            // is stored as 0xD0.
            if (name == "nack_address")
                f.address = static_cast<uint8_t>(n & 0xFE);
            else if (name == "nack_after")
                f.after = static_cast<int>(n);
            else if (name == "nack_from")
                f.from = static_cast<int>(n);
            else
                f.times = static_cast<int>(n);
        }
        return true;
    }

    bool set(const std::string& section, const std::string& name, const std::string& value)
    {
        std::string why;
        int index = 0;
        bool valid = false;
        bool ok = false;
        // In the numbered sections `valid` is tested before the map is indexed, so a bad number
        // does not create an entry.
        if (section == "library")
            ok = setLibrary(name, value, why);
        else if (indexed(section, "device", index, valid))
            ok = valid && setDevice(devices[index], name, value, why);
        else if (indexed(section, "bridge", index, valid))
            ok = valid && setBridge(bridges[index], name, value, why);
        else if (indexed(section, "carrier", index, valid))
            ok = valid && SetCarrierKey(carriers[index], name, value, directory.string(), why);
        else
            return fail(section, "", "unknown section");
        // `valid` stays false for [library], which has no number, hence the exception. This test
        // comes before the general one because `why` is still empty here.
        if (!valid && section != "library")
            return fail(section, "", "sections are numbered from 0 to " + std::to_string(lastSectionNumber));
        return ok || fail(section, name, why);
    }

    // The INI reader expects nonzero for an accepted key and zero for an error, whose line number
    // it then reports.
    static int handler(void* user, const char* section, const char* name, const char* value)
    {
        return static_cast<Loader*>(user)->set(section, name, value) ? 1 : 0;
    }
};

// The longest scenario line read whole; a file with a longer one is refused.
constexpr long MaxLineLength = 1 << 20;

// The INI reader hands a line longer than its buffer (200 bytes unless told otherwise) on in pieces, each
// taken for a line of its own, so a long list of outages or C/N steps would be cut and refused for the
// wrong reason. Its buffer is made to grow with the line, up to the bound above (with room for the line
// end and the terminating zero). These are the reader's own settings for the whole process; only the
// scenarios use it.
void ReadLinesWhole()
{
    // The settings are plain globals, so call_once keeps two scenarios loading at the same time
    // from writing them together.
    static std::once_flag once;
    std::call_once(once, [] {
        ini_use_stack = false;
        ini_allow_realloc = true;
        ini_max_line = static_cast<int>(MaxLineLength + 3);
    });
}

// The number (from 1) of the first line longer than MaxLineLength, or 0; the file is read to its end.
long FirstOverlongLine(std::FILE* file)
{
    // A line of exactly 1,048,576 characters passes and one more is refused; a carriage return
    // counts as a character. A read error also ends the loop with 0, so the caller has to check
    // the stream before relying on that result.
    long line = 1;
    long length = 0;
    for (int c = std::getc(file); c != EOF; c = std::getc(file)) {
        if (c == '\n') {
            ++line;
            length = 0;
        } else if (++length > MaxLineLength) {
            return line;
        }
    }
    return 0;
}

} // namespace

// On failure `error` holds the reason and `scenario` is left as it was.
bool loadScenario(const std::string& path, Scenario& scenario, std::string& error)
{
    Loader loader;
    loader.directory = std::filesystem::path(path).parent_path();
    ReadLinesWhole();
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file) {
        error = "cannot read scenario file " + path;
        return false;
    }
    const long overlong = FirstOverlongLine(file.get());
    // Checked before `overlong`, because a failed read looks like a file without long lines.
    if (std::ferror(file.get())) {
        error = "cannot read scenario file " + path;
        return false;
    }
    if (overlong != 0) {
        error = path + ":" + std::to_string(overlong) + ": longer than " + std::to_string(MaxLineLength) + " characters";
        return false;
    }
    // The length check left the stream at its end; the reader must start again from the first
    // line.
    std::rewind(file.get());
    // A negative result means the reader itself failed, a positive one is the line number of the
    // first error, and 0 is success.
    const int rc = ini_parse_file(file.get(), &Loader::handler, &loader);
    if (rc < 0) {
        error = "cannot read scenario file " + path;
        return false;
    }
    if (rc > 0) {
        error = path + ":" + std::to_string(rc) + ": " + (loader.error.empty() ? "syntax error" : loader.error);
        return false;
    }
    // The map iterates in ascending order, so a gap shows as soon as a number differs from the
    // count: devices 0 and 2 fail at 2, where 1 was expected. This makes each device's position in
    // the list equal to its section number.
    int expected = 0;
    for (auto& [i, d] : loader.devices) {
        if (i != expected++) {
            error = path + ": device sections must be numbered from 0 without gaps";
            return false;
        }
        loader.scenario.devices.push_back(d);
    }
    // The count covers the highest [bridge] section and every bridge that a device or carrier
    // refers to. With only [bridge0] and a device on bridge 2 there are three bridges, of which 1
    // and 2 have default settings.
    int bridgeCount = 0;
    for (auto& [i, b] : loader.bridges)
        bridgeCount = std::max(bridgeCount, i + 1);
    for (const auto& d : loader.scenario.devices)
        bridgeCount = std::max(bridgeCount, d.bridge + 1);
    for (const auto& [i, c] : loader.carriers)
        bridgeCount = std::max(bridgeCount, c.bridge + 1);
    loader.scenario.bridges.resize(bridgeCount);
    // Must come before the carriers are added, since assigning a whole bridge setup would
    // overwrite its carrier list.
    for (auto& [i, b] : loader.bridges)
        loader.scenario.bridges[i] = b;
    for (auto& [i, c] : loader.carriers) {
        // Runs here rather than per key, when all the keys of the carrier's section are known.
        if (const std::string why = FinishCarrier(c); !why.empty()) {
            error = path + ": [carrier" + std::to_string(i) + "] " + why;
            return false;
        }
        // Keeps the number from the file, which can differ from the position in the bridge's list:
        // carriers 0 and 3 on one bridge sit at positions 0 and 1.
        c.index = i;
        loader.scenario.bridges[c.bridge].carriers.push_back(c);
    }
    scenario = std::move(loader.scenario);
    return true;
}

} // namespace ondrel::sim
