/*
 * Turns the text keys of a carrier section into a CarrierSetup and answers questions about that
 * carrier over time. SetCarrierKey takes one key at a time and checks what a single value can
 * show. FinishCarrier has to follow once the keys are in, because a code rate can be resolved only
 * when the mode is known. The time queries work on the outage and C/N step lists, which
 * SetCarrierKey converts from milliseconds to microseconds and sorts. Nothing here locks, so a
 * setup must not be changed while another thread queries it.
 */
#include "carrier_setup.h"

#include "dvb_modes.h"
#include "scenario_numbers.h"
#include "stream_file.h"

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <utility>

namespace ondrel::sim {

namespace {

// Leaves `out` alone on a refusal, so the carrier keeps its earlier value.
bool flag(const std::string& value, bool& out, std::string& error)
{
    int64_t v = 0;
    if (!ParseBoundedInt(value, 0, 1, v, error))
        return false;
    out = v != 0;
    return true;
}

// "8PSK 3/4" -> 8PSK and "3/4"; a rate alone is QPSK.
bool splitModulation(const std::string& text, Modulation& modulation, std::string& rate)
{
    static const std::pair<const char*, Modulation> names[] = {
        {"QPSK ", Modulation::Qpsk}, {"8PSK ", Modulation::Psk8}, {"16APSK ", Modulation::Apsk16},
        {"32APSK ", Modulation::Apsk32}};
    modulation = Modulation::Qpsk;
    rate = text;
    // Each prefix ends in a space, so what remains starts with the rate: "16APSK 2/3" loses 7
    // characters and leaves "2/3". The rate itself is checked later, when FinishCarrier looks up
    // the MODCOD.
    for (const auto& [prefix, m] : names) {
        const std::string p(prefix);
        if (text.compare(0, p.size(), p) == 0) {
            modulation = m;
            rate = text.substr(p.size());
            return true;
        }
    }
    // Text with a space but no known prefix, such as "64QAM 3/4", is refused instead of being read
    // as a QPSK rate.
    return text.find(' ') == std::string::npos;
}

// "<ms>:<value>, <ms>:<value>, ...": each pair's time (0 to 10^9 ms) and value, given to `take`.
template <typename Take>
bool timedPairs(const std::string& value, const char* valueName, Take take, std::string& error)
{
    // An empty value gives no items and succeeds, which leaves the caller with an empty list. A
    // blank item between two commas has no colon and is refused below.
    std::istringstream items(value);
    std::string item;
    while (std::getline(items, item, ',')) {
        const size_t first = item.find_first_not_of(" \t");
        const size_t last = item.find_last_not_of(" \t");
        const std::string pair = first == std::string::npos ? "" : item.substr(first, last - first + 1);
        const size_t colon = pair.find(':');
        if (colon == std::string::npos)
            return error = std::string("takes <ms>:<") + valueName + ">, ...: " + value, false;
        int64_t ms = 0;
        // The time becomes microseconds here, while the value stays text for `take` to parse and
        // bound. The largest time, 10^9 ms, becomes 10^12 microseconds and needs the 64-bit type.
        // When `take` refuses a value it has to set the error itself.
        if (!ParseBoundedInt(pair.substr(0, colon), 0, 1'000'000'000, ms, error) ||
            !take(ms * 1000, pair.substr(colon + 1)))
            return false;
    }
    return true;
}

} // namespace

// A span includes its start and excludes its end: with start 1,000,000 and length 500,000 the
// carrier is off at 1,499,999 and back at 1,500,000, the same instant nextChangeAfter reports.
bool CarrierSetup::onAirAt(int64_t sinceStart) const
{
    return std::none_of(outages.begin(), outages.end(), [sinceStart](const Outage& o) {
        return sinceStart >= o.start && sinceStart < o.start + o.length;
    });
}

// The last step at or before the time wins, which is right only while cnSteps is in time order.
// With cnDb 12 and steps of 5 dB at 1,000,000 and 9 dB at 2,000,000, the time 1,500,000 gives 5.
double CarrierSetup::cnDbAt(int64_t sinceStart) const
{
    double cn = cnDb;
    for (const CnStep& step : cnSteps)
        if (step.at <= sinceStart)
            cn = step.cnDb;
    return cn;
}

// Keeps the earliest edge strictly later than the given time, so a caller can pass each result
// back in and move forward. The lists need no order for this.
int64_t CarrierSetup::nextChangeAfter(int64_t sinceStart) const
{
    int64_t next = -1;
    const auto consider = [&](int64_t t) {
        if (t > sinceStart && (next < 0 || t < next))
            next = t;
    };
    for (const Outage& o : outages) {
        consider(o.start);
        consider(o.start + o.length);
    }
    for (const CnStep& step : cnSteps)
        consider(step.at);
    return next;
}

// A modcod without a table entry gives 0 here and in thresholdDb.
double CarrierSetup::usefulBitRate() const
{
    if (!dvbs2)
        return DvbSUsefulBitRate(symbolRate, DvbSRateAt(dvbsRate));
    const auto m = ModcodOf(modcod);
    return m ? DvbS2UsefulBitRate(symbolRate, *m, shortFrames, pilots) : 0.0;
}

double CarrierSetup::thresholdDb() const
{
    if (!dvbs2)
        return DvbSRateAt(dvbsRate).cnDb;
    const auto m = ModcodOf(modcod);
    return m ? m->esN0Db : 0.0;
}

// Keys may come in any order, and a repeated key replaces the earlier value. The bounds given to
// the parser also keep each integer within its field's type, so the narrowing casts lose nothing;
// widening a range means checking the field as well.
bool SetCarrierKey(CarrierSetup& c, const std::string& name, const std::string& value, const std::string& directory,
                   std::string& error)
{
    int64_t n = 0;
    if (name == "bridge") {
        if (!ParseBoundedInt(value, 0, 63, n, error))
            return false;
        c.bridge = static_cast<int>(n);
    } else if (name == "input") {
        if (value != "A" && value != "B")
            return error = "must be A or B: " + value, false;
        c.input = value[0];
    } else if (name == "frequency_khz") {
        if (!ParseBoundedInt(value, 1, 4'000'000, n, error))
            return false;
        c.frequencyKhz = static_cast<uint32_t>(n);
    } else if (name == "symbol_rate") {
        if (!ParseBoundedInt(value, 1'000, 60'000'000, n, error))
            return false;
        c.symbolRate = static_cast<uint32_t>(n);
    } else if (name == "mode") {
        if (value != "dvbs2" && value != "dvbs")
            return error = "must be dvbs2 or dvbs: " + value, false;
        c.dvbs2 = value == "dvbs2";
    } else if (name == "modcod") {
        if (!ParseBoundedInt(value, 1, 28, n, error))
            return false;
        c.modcod = static_cast<int>(n);
        // Drops a code rate given earlier, which FinishCarrier would otherwise let replace this
        // number. A code_rate that follows is kept, so for DVB-S2 the later of the two keys
        // counts.
        c.codeRate.clear();
    } else if (name == "code_rate") {
        // Stored unchecked, because the mode key may still follow and decides how the text is
        // read.
        c.codeRate = value;
    } else if (name == "frame") {
        if (value != "long" && value != "short")
            return error = "must be long or short: " + value, false;
        c.shortFrames = value == "short";
    } else if (name == "pilots") {
        return flag(value, c.pilots, error);
    } else if (name == "rolloff") {
        double r = 0;
        if (!ParseBoundedDouble(value, 0.2, 0.35, r, error))
            return false;
        // The range alone would let 0.3 through; only the three listed values are accepted.
        if (r != 0.35 && r != 0.25 && r != 0.2)
            return error = "must be 0.35, 0.25 or 0.20: " + value, false;
        c.rolloff = r;
    } else if (name == "cn_db") {
        return ParseBoundedDouble(value, -10, 40, c.cnDb, error);
    } else if (name == "level_dbm") {
        return ParseBoundedDouble(value, -130, 10, c.levelDbm, error);
    } else if (name == "lnb_volts") {
        if (!ParseBoundedInt(value, 0, 18, n, error))
            return false;
        if (n != 0 && n != 13 && n != 18)
            return error = "must be 0, 13 or 18: " + value, false;
        c.lnbVolts = static_cast<int>(n);
    } else if (name == "tone") {
        // Assigned on both paths, so a later 0 or 1 cancels an earlier "any".
        c.anyTone = value == "any";
        return c.anyTone || flag(value, c.tone, error);
    } else if (name == "timing_offset") {
        if (!ParseBoundedInt(value, -1'000'000, 1'000'000, n, error))
            return false;
        c.timingOffset = static_cast<int32_t>(n);
    } else if (name == "timing_lock") {
        if (!ParseBoundedInt(value, -32768, 32767, n, error))
            return false;
        c.timingLock = static_cast<int16_t>(n);
    } else if (name == "equaliser") {
        std::istringstream words(value);
        // Filled apart from the carrier, so a bad or short list leaves its present coefficients
        // whole.
        std::array<int8_t, 16> taps{};
        std::string word;
        size_t count = 0;
        while (words >> word) {
            // Tested before the store, so a seventeenth value is refused and not written past the
            // array.
            if (count == taps.size())
                return error = "takes 16 values (I and Q of taps 1 to 8): " + value, false;
            if (!ParseBoundedInt(word, -128, 127, n, error))
                return false;
            taps[count++] = static_cast<int8_t>(n);
        }
        if (count != taps.size())
            return error = "takes 16 values (I and Q of taps 1 to 8): " + value, false;
        c.equaliser = taps;
    } else if (name == "iq_swapped") {
        return flag(value, c.iqSwapped, error);
    } else if (name == "outages") {
        std::vector<CarrierSetup::Outage> spans;
        const bool ok = timedPairs(value, "length ms", [&](int64_t start, const std::string& length) {
            int64_t ms = 0;
            // A length of 0 is refused, so each span covers some time.
            if (!ParseBoundedInt(length, 1, 1'000'000'000, ms, error))
                return false;
            spans.push_back({start, ms * 1000});
            return true;
        }, error);
        if (!ok)
            return false;
        std::sort(spans.begin(), spans.end(), [](const CarrierSetup::Outage& a, const CarrierSetup::Outage& b) { return a.start < b.start; });
        c.outages = std::move(spans);
    } else if (name == "cn_steps") {
        std::vector<CarrierSetup::CnStep> steps;
        const bool ok = timedPairs(value, "dB", [&](int64_t at, const std::string& db) {
            double cn = 0;
            if (!ParseBoundedDouble(db, -10, 40, cn, error))
                return false;
            steps.push_back({at, cn});
            return true;
        }, error);
        if (!ok)
            return false;
        // The stable sort keeps steps with equal times in their written order, and cnDbAt then
        // takes the last: "0:12, 0:8" gives 8 dB from the start.
        std::stable_sort(steps.begin(), steps.end(), [](const CarrierSetup::CnStep& a, const CarrierSetup::CnStep& b) { return a.at < b.at; });
        c.cnSteps = std::move(steps);
    } else if (name == "ts_file") {
        const std::filesystem::path p(value);
        c.tsFile = (p.is_absolute() ? p : std::filesystem::path(directory) / p).string();
        if (error = StreamFileRefusal(c.tsFile); !error.empty())
            return false;
    } else {
        error = "unknown key";
        return false;
    }
    return true;
}

// Clears the code rate text once it is settled, so a second call does not resolve it again.
std::string FinishCarrier(CarrierSetup& c)
{
    if (!c.codeRate.empty()) {
        if (!c.dvbs2) {
            const auto index = DvbSRateIndex(c.codeRate);
            if (!index)
                return "code_rate: a DVB-S carrier takes 1/2, 2/3, 3/4, 5/6, 6/7 or 7/8: " + c.codeRate;
            c.dvbsRate = *index;
        } else {
            Modulation modulation{};
            std::string rate;
            const auto number = splitModulation(c.codeRate, modulation, rate) ? ModcodNumber(modulation, rate)
                                                                             : std::nullopt;
            if (!number)
                return "code_rate: no DVB-S2 MODCOD has this rate: " + c.codeRate;
            c.modcod = *number;
        }
        c.codeRate.clear();
    }
    // Has to come after the code rate is resolved, since that may just have set modcod. The
    // dereference relies on modcod naming a table entry, which the bounds of 1 to 28 in
    // SetCarrierKey are there to keep.
    if (c.dvbs2 && c.shortFrames && ModcodOf(c.modcod)->kbchShort == 0)
        return "modcod: rate 9/10 has no short frame";
    return {};
}

} // namespace ondrel::sim
