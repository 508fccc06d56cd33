// Checks a header of register address constants against the register maps (constants_check.h has the
// rules):
//     ondrel_regmap_constants --header X.h --map A.map [--map B.map]... --stamp FILE
// Any finding is printed as "file:line: error: message" and fails the run, removing the stamp; a clean
// run writes the stamp, which the build depends on.
#include "hardware/regmaps/generator/constants_check.h"
#include "hardware/regmaps/generator/table_checks.h"
#include "hardware/regmaps/generator/table_source.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

using namespace ondrel::regmapgen;

namespace {

int Usage()
{
    std::cerr << "usage: ondrel_regmap_constants --header FILE --map FILE [--map FILE]... --stamp FILE\n";
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    std::string headerPath, stampPath;
    std::vector<std::string> mapPaths;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i];
        if (key == "--header")
            headerPath = argv[i + 1];
        else if (key == "--stamp")
            stampPath = argv[i + 1];
        else if (key == "--map")
            mapPaths.emplace_back(argv[i + 1]);
        else
            return Usage();
    }
    if (argc % 2 == 0 || headerPath.empty() || stampPath.empty() || mapPaths.empty())
        return Usage();
    std::remove(stampPath.c_str());

    std::vector<Diagnostic> errors;
    std::vector<RegisterMapSource> maps;
    for (const std::string& path : mapPaths) {
        const auto text = ReadTextFile(path);
        if (!text) {
            std::cerr << "ondrel_regmap_constants: cannot read " << path << "\n";
            return 1;
        }
        maps.push_back(ParseRegisterMap(*text, path, errors));
        CheckRegisterMap(maps.back(), errors);
    }
    const auto header = ReadTextFile(headerPath);
    if (!header) {
        std::cerr << "ondrel_regmap_constants: cannot read " << headerPath << "\n";
        return 1;
    }
    const ConstantsSource constants = ParseRegisterConstants(*header, headerPath, errors);
    if (constants.constants.empty())
        errors.push_back({headerPath, 1, "no register constants found"});
    if (errors.empty())
        CheckRegisterConstants(constants, maps, errors);

    if (!errors.empty()) {
        for (const Diagnostic& d : errors)
            std::cerr << FormatDiagnostic(d) << "\n";
        return 1;
    }
    std::ofstream stamp(stampPath, std::ios::binary | std::ios::trunc);
    stamp << constants.constants.size() << " register constants match the register maps\n";
    stamp.close();
    if (!stamp) {
        std::cerr << "ondrel_regmap_constants: cannot write " << stampPath << "\n";
        std::remove(stampPath.c_str());
        return 1;
    }
    return 0;
}
