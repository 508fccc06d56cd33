/*
 * Turns the text of a constants header into a list of constants, then compares that list with the
 * parsed register maps. ParseRegisterConstants goes line by line and hands the pieces to Words,
 * ParseHex and ParseNamed; CheckRegisterConstants builds a name index per map and looks the
 * constants up in it. Both append findings to the caller's vector and carry on, so one run can
 * show several. A line that fails to parse yields no constant, so the second step belongs after a
 * first step without errors, which is how the tool's main calls it.
 */
#include "hardware/regmaps/generator/constants_check.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <map>
#include <optional>

namespace ondrel::regmapgen {

namespace {

constexpr std::string_view namedMark = "named";
constexpr std::string_view pathOnePrefix = "P1_";

std::string_view Trim(std::string_view s)
{
    // The cast matters for bytes above 0x7F: isspace is undefined for a negative char value.
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

std::optional<uint32_t> ParseHex(std::string_view s)
{
    // from_chars does not take a "0x" prefix, so it is checked here and skipped below. The minimum
    // of three characters demands at least one digit.
    if (s.size() < 3 || s[0] != '0' || (s[1] != 'x' && s[1] != 'X'))
        return std::nullopt;
    uint32_t value = 0;
    const auto [end, ec] = std::from_chars(s.data() + 2, s.data() + s.size(), value, 16);
    // Leftover characters and values too big for a uint16_t are refused: "0xF100" passes, "0xF10G"
    // stops before the G, and "0x1F100" is above 0xFFFF.
    if (ec != std::errc{} || end != s.data() + s.size() || value > 0xFFFF)
        return std::nullopt;
    return value;
}

// The words of a line of code, with '=' and ';' words of their own.
std::vector<std::string> Words(std::string_view code)
{
    std::vector<std::string> words;
    std::string word;
    const auto flush = [&] {
        if (!word.empty())
            words.push_back(std::move(word));
        // A moved-from string has an unspecified value; clearing it gives the next word an empty
        // start.
        word.clear();
    };
    for (char c : code) {
        if (std::isspace(static_cast<unsigned char>(c))) {
            flush();
        } else if (c == '=' || c == ';') {
            // Ending the current word first makes spacing irrelevant: "NAME=0xF100;" gives the
            // words NAME, =, 0xF100 and ;.
            flush();
            words.emplace_back(1, c);
        } else {
            word += c;
        }
    }
    flush();
    return words;
}

// "NAME (CHIP, CHIP), NAME (CHIP)": the text after "named".
std::optional<std::vector<MapName>> ParseNamed(std::string_view list)
{
    std::vector<MapName> named;
    // One pass per entry. Success needs the text to end right after a closing bracket, so an empty
    // list fails at the bracket search.
    while (true) {
        list = Trim(list);
        const size_t open = list.find('(');
        const size_t close = list.find(')');
        if (open == std::string_view::npos || close == std::string_view::npos || close < open)
            return std::nullopt;
        MapName entry{std::string(Trim(list.substr(0, open))), {}};
        if (!IsRegisterName(entry.name))
            return std::nullopt;
        std::string_view chips = list.substr(open + 1, close - open - 1);
        while (true) {
            const size_t comma = chips.find(',');
            const std::string_view chip = Trim(chips.substr(0, comma));
            // Refuses "()", "(A,,B)" and "(A,)": in the last, the text after the comma is empty.
            if (chip.empty())
                return std::nullopt;
            entry.chips.emplace_back(chip);
            if (comma == std::string_view::npos)
                break;
            chips.remove_prefix(comma + 1);
        }
        named.push_back(std::move(entry));
        list = Trim(list.substr(close + 1));
        if (list.empty())
            return named;
        if (list.front() != ',')
            return std::nullopt;
        // With the comma gone the next pass must find another bracketed entry, so a trailing comma
        // is an error.
        list.remove_prefix(1);
    }
}

std::string Hex(uint32_t value)
{
    char text[8];
    std::snprintf(text, sizeof text, "0x%04X", value);
    return text;
}

// A map's registers by name.
struct MapIndex {
    // Points into the caller's vector of maps, which must stay unchanged while the index is in
    // use.
    const RegisterMapSource* map;
    std::map<std::string, uint32_t, std::less<>> addresses;

    // The register of that name, else its path-1 register; nothing when the map has neither.
    std::optional<std::pair<std::string, uint32_t>> Find(const std::string& name) const
    {
        // The plain name is tried first, so a map with both X and P1_X yields X. The matching name
        // is returned too, so that a message can show which register was compared.
        for (const std::string& candidate : {name, std::string(pathOnePrefix) + name})
            if (const auto it = addresses.find(candidate); it != addresses.end())
                return std::pair{candidate, it->second};
        return std::nullopt;
    }
};

} // namespace

ConstantsSource ParseRegisterConstants(std::string_view text, const std::string& file, std::vector<Diagnostic>& errors)
{
    ConstantsSource source;
    source.file = file;
    int number = 0;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        // A last line without a newline leaves the text empty, which ends the loop.
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        ++number;
        // The comment is cut off before the search, so "constexpr" inside a comment does not make
        // the line a constant.
        const size_t slashes = line.find("//");
        const std::string_view code = line.substr(0, slashes);
        if (code.find("constexpr") == std::string_view::npos)
            continue;
        const std::vector<std::string> w = Words(code);
        // The accepted form has exactly seven words. The size is tested before w[5] here and
        // before the other words below, so a short line is reported without indexing past its end.
        const std::optional<uint32_t> address = w.size() == 7 ? ParseHex(w[5]) : std::nullopt;
        if (w.size() != 7 || w[0] != "inline" || w[1] != "constexpr" || w[2] != "uint16_t" || !IsRegisterName(w[3]) ||
            w[4] != "=" || !address || w[6] != ";") {
            errors.push_back({file, number, "expected 'inline constexpr uint16_t NAME = 0xADDRESS;'"});
            continue;
        }
        RegisterConstant constant{w[3], *address, {}, number};
        const std::string_view comment = slashes == std::string_view::npos ? std::string_view{}
                                                                            : Trim(line.substr(slashes + 2));
        // The mark must be a whole word: "namedX" starts an ordinary comment, while a bare "named"
        // counts as a list and fails for being empty.
        if (comment.substr(0, namedMark.size()) == namedMark &&
            (comment.size() == namedMark.size() || std::isspace(static_cast<unsigned char>(comment[namedMark.size()])))) {
            const auto named = ParseNamed(comment.substr(namedMark.size()));
            if (!named) {
                errors.push_back({file, number, "expected 'named NAME (CHIP[, CHIP]...)[, NAME (CHIP...)]...'"});
                continue;
            }
            constant.named = *named;
        }
        source.constants.push_back(std::move(constant));
    }
    return source;
}

void CheckRegisterConstants(const ConstantsSource& source, const std::vector<RegisterMapSource>& maps,
                            std::vector<Diagnostic>& errors)
{
    std::vector<MapIndex> indexes;
    std::string chips;
    for (const RegisterMapSource& map : maps) {
        MapIndex index{&map, {}};
        // emplace keeps the first address if a map repeats a name.
        for (const MapEntry& e : map.entries)
            index.addresses.emplace(e.name, e.address);
        indexes.push_back(std::move(index));
        chips += (chips.empty() ? "" : ", ") + map.chip;
    }
    for (const RegisterConstant& c : source.constants) {
        const auto report = [&](const std::string& message) { errors.push_back({source.file, c.line, message}); };
        const auto compare = [&](const MapIndex& index, const std::pair<std::string, uint32_t>& found) {
            if (found.second != c.address)
                report(c.name + " is " + Hex(c.address) + " but " + found.first + " is " + Hex(found.second) +
                       " in the " + index.map->chip + " register map");
        };
        // A match in one map is enough, but the loop does not stop there: the other maps that have
        // the name are compared as well.
        if (c.named.empty()) {
            bool anywhere = false;
            for (const MapIndex& index : indexes)
                if (const auto found = index.Find(c.name)) {
                    anywhere = true;
                    compare(index, *found);
                }
            if (!anywhere)
                report(c.name + " is a register of none of the register maps (" + chips +
                       "); a register named otherwise there is given with 'named NAME (CHIP)'");
            continue;
        }
        // Here a missing register is an error for the chip concerned, even if another map has it.
        // Find applies its path-1 fallback to these names too.
        for (const MapName& named : c.named)
            for (const std::string& chip : named.chips) {
                const MapIndex* index = nullptr;
                // The search runs to the end, so if two maps give the same chip the later one is
                // used.
                for (const MapIndex& candidate : indexes)
                    if (candidate.map->chip == chip)
                        index = &candidate;
                if (!index) {
                    report("no register map of chip " + chip + " (there are " + chips + ")");
                    continue;
                }
                if (const auto found = index->Find(named.name))
                    compare(*index, *found);
                else
                    report("the " + chip + " register map has no register " + named.name);
            }
    }
}

} // namespace ondrel::regmapgen
