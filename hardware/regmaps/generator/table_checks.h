#pragma once
// The checks a register map and an initial sequence must pass before their tables are generated.
#include "hardware/regmaps/generator/table_source.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace ondrel::regmapgen {

// Register addresses live in 0xF000..0xFFFF.
inline constexpr uint32_t kFirstRegister = 0xF000;
inline constexpr uint32_t kLastRegister = 0xFFFF;

// Counts per chip and per block, names and addresses unique, addresses in the register space, mirrored
// blocks matching name for name.
void CheckRegisterMap(const RegisterMapSource& map, std::vector<Diagnostic>& errors);

struct ResolvedWrite {
    std::string name;
    uint16_t address = 0;
    uint8_t value = 0;
};

// Every name in the map, each written once, map order but for the declared moves, the counts, the first
// and last writes, the pinned values and the blocks that must write alike. Returns the writes with their
// addresses (complete only when no error was added).
std::vector<ResolvedWrite> CheckInitSequence(const RegisterMapSource& map, const InitSequenceSource& sequence,
                                             std::vector<Diagnostic>& errors);

struct ResolvedOverride {
    std::string name;
    uint16_t address = 0;
    std::optional<uint8_t> value; // nothing: not written
};

// Each overridden register written by the sequence (`writes`, as CheckInitSequence resolved them), named
// once, and given a value other than the sequence's. Returns the overrides in file order with their
// addresses.
std::vector<ResolvedOverride> CheckOverrides(const RegisterMapSource& map, const std::vector<ResolvedWrite>& writes,
                                             const OverrideSource& overrides, std::vector<Diagnostic>& errors);

} // namespace ondrel::regmapgen
