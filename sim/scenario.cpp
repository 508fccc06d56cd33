#include "scenario.h"

#include "calibration_encoder.h"

#include <ini.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <map>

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
    return s;
}

namespace {

bool parseInt(std::string_view text, int64_t& out)
{
    int base = 10;
    bool negative = false;
    if (!text.empty() && text.front() == '-') {
        negative = true;
        text.remove_prefix(1);
    }
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    uint64_t v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v, base);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty())
        return false;
    out = negative ? -static_cast<int64_t>(v) : static_cast<int64_t>(v);
    return true;
}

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
        auto [end, ec] = std::from_chars(digits.data() + i, digits.data() + i + 2, b, 16);
        if (ec != std::errc() || end != digits.data() + i + 2)
            return false;
        out.push_back(b);
    }
    return true;
}

struct Loader {
    Scenario scenario;
    std::filesystem::path directory;
    std::map<int, DeviceEntry> devices;
    std::map<int, BridgeSetup> bridges;
    std::string error;

    bool fail(const std::string& section, const std::string& name, const std::string& why)
    {
        if (error.empty())
            error = "[" + section + "] " + name + ": " + why;
        return false;
    }

    static bool indexed(std::string_view section, std::string_view prefix, int& index)
    {
        if (section.substr(0, prefix.size()) != prefix)
            return false;
        int64_t v = 0;
        if (!parseInt(section.substr(prefix.size()), v) || v < 0 || v > 63)
            return false;
        index = static_cast<int>(v);
        return true;
    }

    bool set(const std::string& section, const std::string& name, const std::string& value)
    {
        int64_t n = 0;
        const bool isInt = parseInt(value, n);
        auto needInt = [&]() { return isInt || fail(section, name, "not a number: " + value); };
        int index = 0;
        if (section == "library") {
            if (!needInt())
                return false;
            if (name == "present")
                scenario.libraryPresent = n != 0;
            else if (name == "version")
                scenario.libraryVersion = static_cast<uint32_t>(n);
            else if (name == "driver_version")
                scenario.driverVersion = static_cast<uint32_t>(n);
            else if (name == "driver_version_fails")
                scenario.driverVersionFails = n != 0;
            else
                return fail(section, name, "unknown key");
            return true;
        }
        if (indexed(section, "device", index)) {
            DeviceEntry& d = devices[index];
            if (name == "description")
                d.description = value;
            else if (name == "serial")
                d.serial = value;
            else if (name == "channel") {
                if (value != "A" && value != "B")
                    return fail(section, name, "must be A or B");
                d.channel = value[0];
            } else if (!needInt())
                return false;
            else if (name == "bridge")
                d.bridge = static_cast<int>(n);
            else if (name == "type")
                d.type = static_cast<uint32_t>(n);
            else if (name == "id")
                d.id = static_cast<uint32_t>(n);
            else if (name == "loc_id")
                d.locId = static_cast<uint32_t>(n);
            else if (name == "fail_serial")
                d.failSerial = n != 0;
            else if (name == "fail_description")
                d.failDescription = n != 0;
            else if (name == "held")
                d.heldElsewhere = n != 0;
            else
                return fail(section, name, "unknown key");
            return true;
        }
        if (indexed(section, "bridge", index)) {
            BridgeSetup& b = bridges[index];
            if (name == "calibration_ppm") {
                // The user area begins with a calibration record for this correction.
                double ppm = 0;
                const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), ppm);
                const bool whole = ec == std::errc() && end == value.data() + value.size();
                const auto record = whole ? EncodeCalibrationPpm(ppm) : std::nullopt;
                if (!record)
                    return fail(section, name, "not a ppm value from -9.99 to 99.99: " + value);
                if (b.eepromUserArea.size() < record->size())
                    b.eepromUserArea.resize(record->size(), 0xFF);
                std::copy(record->begin(), record->end(), b.eepromUserArea.begin());
                return true;
            }
            if (name == "eeprom_user_area")
                return parseHexBytes(value, b.eepromUserArea) || fail(section, name, "bad hex bytes");
            if (name == "unknown_commands")
                return parseHexBytes(value, b.unknownCommands) || fail(section, name, "bad hex bytes");
            if (name == "stale_answers")
                return parseHexBytes(value, b.staleAnswers) || fail(section, name, "bad hex bytes");
            if (name == "ts_file") {
                std::filesystem::path p(value);
                b.tsFile = (p.is_absolute() ? p : directory / p).string();
                return true;
            }
            if (!needInt())
                return false;
            std::string why;
            if (SetFrontEndKey(b.frontEnd, name, n, why))
                return why.empty() || fail(section, name, why);
            if (name == "eeprom_user_area_size")
                b.eepromUserAreaSize = static_cast<uint32_t>(n);
            else if (name == "ts_rate")
                b.tsByteRate = static_cast<uint64_t>(n);
            else if (name == "unplug_at_ms")
                b.unplugAtMicros = n < 0 ? -1 : n * 1000;
            else if (name == "gpio_low_inputs" || name == "gpio_high_inputs") {
                if (n < 0 || n > 0xFF)
                    return fail(section, name, "must be a byte");
                (name == "gpio_low_inputs" ? b.gpioLowInputs : b.gpioHighInputs) = static_cast<uint8_t>(n);
            } else if (name == "usb_round_trip_us")
                b.usbRoundTripMicros = std::max<int64_t>(n, 0);
            else if (name == "engine_silent")
                b.engineSilent = n != 0;
            else if (name == "stale_answers_at_us")
                b.staleAnswersAtMicros = std::max<int64_t>(n, 0);
            else if (name == "nack_address" || name == "nack_after" || name == "nack_times") {
                // One fault per bridge in a file; the three keys describe it.
                b.nackFaults.resize(1);
                NackFault& f = b.nackFaults[0];
                if (name == "nack_address")
                    f.address = static_cast<uint8_t>(n & 0xFE);
                else if (name == "nack_after")
                    f.after = static_cast<int>(std::max<int64_t>(n, 0));
                else
                    f.times = n < 0 ? -1 : static_cast<int>(n);
            } else
                return fail(section, name, "unknown key");
            return true;
        }
        return fail(section, name, "unknown section");
    }

    static int handler(void* user, const char* section, const char* name, const char* value)
    {
        return static_cast<Loader*>(user)->set(section, name, value) ? 1 : 0;
    }
};

} // namespace

bool loadScenario(const std::string& path, Scenario& scenario, std::string& error)
{
    Loader loader;
    loader.directory = std::filesystem::path(path).parent_path();
    const int rc = ini_parse(path.c_str(), &Loader::handler, &loader);
    if (rc < 0) {
        error = "cannot read scenario file " + path;
        return false;
    }
    if (rc > 0) {
        error = path + ":" + std::to_string(rc) + ": " + (loader.error.empty() ? "syntax error" : loader.error);
        return false;
    }
    int expected = 0;
    for (auto& [i, d] : loader.devices) {
        if (i != expected++) {
            error = path + ": device sections must be numbered from 0 without gaps";
            return false;
        }
        loader.scenario.devices.push_back(d);
    }
    int bridgeCount = 0;
    for (auto& [i, b] : loader.bridges)
        bridgeCount = std::max(bridgeCount, i + 1);
    for (const auto& d : loader.scenario.devices)
        bridgeCount = std::max(bridgeCount, d.bridge + 1);
    loader.scenario.bridges.resize(bridgeCount);
    for (auto& [i, b] : loader.bridges)
        loader.scenario.bridges[i] = b;
    scenario = std::move(loader.scenario);
    return true;
}

} // namespace ondrel::sim
