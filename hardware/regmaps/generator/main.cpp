// Checks a demodulator register map and its initial sequence and writes their constexpr tables:
//     ondrel_regmap_gen --map X.map --init X.init --stem Stv0910 --out x_tables.h [--overrides NAME=FILE]...
// Each --overrides adds a variant of the sequence, checked against it (table_source.h has the format).
// Any finding is printed as "file:line: error: message" and fails the run; the output is then removed so
// that no stale table survives. An unchanged output file is left untouched.
#include "hardware/regmaps/generator/header_writer.h"
#include "hardware/regmaps/generator/table_checks.h"
#include "hardware/regmaps/generator/table_source.h"

#include <cctype>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using namespace ondrel::regmapgen;

namespace {

int Usage()
{
    std::cerr << "usage: ondrel_regmap_gen --map FILE --init FILE --stem NAME --out FILE [--overrides NAME=FILE]...\n";
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    std::string mapPath, initPath, stem, outPath;
    std::vector<std::pair<std::string, std::string>> variantFiles; // name, file
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i];
        if (key == "--overrides") {
            const std::string given = argv[i + 1];
            const size_t eq = given.find('=');
            if (eq == std::string::npos || eq == 0 || eq + 1 == given.size())
                return Usage();
            for (size_t c = 0; c < eq; ++c)
                if (!std::isalnum(static_cast<unsigned char>(given[c])))
                    return Usage(); // the name becomes part of an array name
            variantFiles.emplace_back(given.substr(0, eq), given.substr(eq + 1));
            continue;
        }
        std::string* target = key == "--map" ? &mapPath : key == "--init" ? &initPath : key == "--stem" ? &stem
                            : key == "--out" ? &outPath : nullptr;
        if (!target)
            return Usage();
        *target = argv[i + 1];
    }
    if (argc % 2 == 0 || mapPath.empty() || initPath.empty() || stem.empty() || outPath.empty())
        return Usage();

    const auto mapText = ReadTextFile(mapPath);
    const auto initText = ReadTextFile(initPath);
    if (!mapText || !initText) {
        std::cerr << "ondrel_regmap_gen: cannot read " << (mapText ? initPath : mapPath) << "\n";
        return 1;
    }

    std::vector<Diagnostic> errors;
    const RegisterMapSource map = ParseRegisterMap(*mapText, mapPath, errors);
    const InitSequenceSource sequence = ParseInitSequence(*initText, initPath, errors);
    if (errors.empty())
        CheckRegisterMap(map, errors);
    std::vector<ResolvedWrite> writes;
    if (errors.empty())
        writes = CheckInitSequence(map, sequence, errors);
    std::vector<OverrideVariant> variants;
    for (const auto& [name, file] : variantFiles) {
        const auto text = ReadTextFile(file);
        if (!text) {
            std::cerr << "ondrel_regmap_gen: cannot read " << file << "\n";
            return 1;
        }
        const OverrideSource source = ParseOverrides(*text, file, errors);
        if (errors.empty())
            variants.push_back({name, file, CheckOverrides(map, writes, source, errors)});
    }

    if (!errors.empty()) {
        constexpr size_t shown = 40;
        for (size_t i = 0; i < errors.size() && i < shown; ++i)
            std::cerr << FormatDiagnostic(errors[i]) << "\n";
        if (errors.size() > shown)
            std::cerr << "... and " << errors.size() - shown << " more\n";
        std::remove(outPath.c_str());
        return 1;
    }

    const std::string header = GeneratedTablesHeader(stem, map, initPath, writes, variants);
    if (ReadTextFile(outPath) == header)
        return 0;
    std::ofstream out(outPath, std::ios::binary | std::ios::trunc);
    out << header;
    out.close();
    if (!out) {
        std::cerr << "ondrel_regmap_gen: cannot write " << outPath << "\n";
        std::remove(outPath.c_str());
        return 1;
    }
    return 0;
}
