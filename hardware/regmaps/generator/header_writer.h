#pragma once
// Writes the checked tables as a C++ header of constexpr arrays.
#include "hardware/regmaps/generator/table_checks.h"

#include <string>
#include <vector>

namespace ondrel::regmapgen {

// A variant of the initial sequence: its name (capitalised into the array's name) and its overrides.
struct OverrideVariant {
    std::string name;
    std::string file;
    std::vector<ResolvedOverride> overrides;
};

// `stem` names the arrays (k<stem>Map, k<stem>Init, k<stem><Variant>Overrides); the file names go into
// the header's comment.
std::string GeneratedTablesHeader(const std::string& stem, const RegisterMapSource& map,
                                  const std::string& sequenceFile, const std::vector<ResolvedWrite>& writes,
                                  const std::vector<OverrideVariant>& variants = {});

} // namespace ondrel::regmapgen
