#pragma once
// The check of a header of register address constants against the register maps. Each constant is
//     inline constexpr uint16_t NAME = 0xF100; // comment
// and NAME must be a register of at least one map, at that address in every map that has it. A map
// without NAME is searched for P1_NAME (a per-path register is given at its path-1 address). A constant
// whose registers are named otherwise says so in its comment, which then starts with "named" and lists
// the names and the chips whose maps hold them:
//     inline constexpr uint16_t NOISE1 = 0xF48A; // named NOSDATA1 (STV0903), NNOSFRAME1 (STV0913, STV0910)
// Every chip listed must have the name, at that address.
#include "hardware/regmaps/generator/table_source.h"

#include <string>
#include <string_view>
#include <vector>

namespace ondrel::regmapgen {

struct MapName {
    std::string name;
    std::vector<std::string> chips;
};

struct RegisterConstant {
    std::string name;
    uint32_t address = 0;
    std::vector<MapName> named; // empty: the constant's own name
    int line = 0;
};

struct ConstantsSource {
    std::string file;
    std::vector<RegisterConstant> constants;
};

// Every line whose code holds "constexpr" must be a constant of the form above; others are passed over.
ConstantsSource ParseRegisterConstants(std::string_view text, const std::string& file, std::vector<Diagnostic>& errors);

void CheckRegisterConstants(const ConstantsSource& constants, const std::vector<RegisterMapSource>& maps,
                            std::vector<Diagnostic>& errors);

} // namespace ondrel::regmapgen
