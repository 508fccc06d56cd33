#pragma once
// Writes the checked tables as a C++ header of constexpr arrays.
#include "hardware/regmaps/generator/table_checks.h"

#include <string>
#include <vector>

namespace ondrel::regmapgen {

// `stem` names the arrays (k<stem>Map, k<stem>Init); the file names go into the header's comment.
std::string GeneratedTablesHeader(const std::string& stem, const RegisterMapSource& map,
                                  const std::string& sequenceFile, const std::vector<ResolvedWrite>& writes);

} // namespace ondrel::regmapgen
