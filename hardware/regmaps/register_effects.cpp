/*
 * Decides from a register's address and name whether writing it does more than store a value, and
 * turns that into sorted address lists. The lists are kept sorted because they are searched by
 * bisection, here and in the run form of WriteRegisterSequence.
 */
#include "hardware/regmaps/register_effects.h"

#include "hardware/regmaps/register_maps.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace ondrel::hw {

namespace {
constexpr uint16_t firstTestRegister = 0xFF00;

constexpr std::array<std::string_view, 23> actingNames = {
    "I2CCFG",   "CLKI2CFG",  "I2CRPT",   "NCOARSE",  "NCOARSE1",  "NCOARSE2", "SYNTCTRL", "FILTCTRL",
    "STOPCLK1", "STOPCLK2",  "PREGCTL",  "STDBYCFG", "DMDISTATE", "PDELCTRL1", "TSCFGH",  "FSKTCTRL",
    "F22TX",    "ERRCTRL1",  "ERRCTRL2", "SFERRCTRL", "LDPCERR1", "LDPCERR0", "FECSPY",
};
constexpr std::array<std::string_view, 3> actingPrefixes = {"DISTX", "TNR", "FBERCPT"};
} // namespace

bool ActsWhenWritten(const RegisterMapEntry& entry)
{
    // From this address up the name is not consulted.
    if (entry.address >= firstTestRegister)
        return true;
    std::string_view name = entry.name;
    // The lists hold bare names, so one entry covers both prefixed copies: P1_DMDISTATE and
    // P2_DMDISTATE both match DMDISTATE.
    if (name.starts_with("P1_") || name.starts_with("P2_"))
        name.remove_prefix(3);
    return std::find(actingNames.begin(), actingNames.end(), name) != actingNames.end() ||
           std::any_of(actingPrefixes.begin(), actingPrefixes.end(),
                       [&](std::string_view prefix) { return name.starts_with(prefix); });
}

std::vector<uint16_t> RegistersActingWhenWritten(std::span<const RegisterMapEntry> map)
{
    std::vector<uint16_t> acting;
    for (const RegisterMapEntry& entry : map)
        if (ActsWhenWritten(entry))
            acting.push_back(entry.address);
    std::sort(acting.begin(), acting.end());
    return acting;
}

bool ActsWhenWrittenOnAnyDemodulator(uint16_t address)
{
    // Built once, on the first call; initialization of a local static is thread-safe.
    static const std::vector<uint16_t> acting = [] {
        std::vector<uint16_t> all;
        for (const auto map : {Stv0903RegisterMap(), Stv0913RegisterMap(), Stv0910RegisterMap()}) {
            const std::vector<uint16_t> one = RegistersActingWhenWritten(map);
            all.insert(all.end(), one.begin(), one.end());
        }
        std::sort(all.begin(), all.end());
        // unique removes only neighbouring duplicates, so the sort must come first.
        all.erase(std::unique(all.begin(), all.end()), all.end());
        return all;
    }();
    return std::binary_search(acting.begin(), acting.end(), address);
}

} // namespace ondrel::hw
