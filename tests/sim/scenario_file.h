#pragma once
// Scenario files for the tests of the scenario keys: a temporary file of its own per test, and the check
// that a file with one bad [bridge0] line is refused with an error naming that line's key.
#include "sim/scenario.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace ondrel::testing {

struct ScenarioFile {
    explicit ScenarioFile(const std::string& text)
    {
        path = std::filesystem::temp_directory_path() /
               ("ondrel_scenario_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".ini");
        std::ofstream(path) << text;
    }
    ~ScenarioFile() { std::filesystem::remove(path); }
    ScenarioFile(const ScenarioFile&) = delete;
    ScenarioFile& operator=(const ScenarioFile&) = delete;
    std::filesystem::path path;
};

// Each line, alone in a [bridge0] section, makes the file fail to load with its key in the error.
inline void ExpectRefusedWithTheirKey(std::initializer_list<const char*> lines)
{
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        ScenarioFile f(std::string("[bridge0]\n") + line + "\n");
        sim::Scenario s;
        std::string error;
        EXPECT_FALSE(sim::loadScenario(f.path.string(), s, error));
        const std::string key = std::string(line).substr(0, std::string(line).find(' '));
        EXPECT_NE(error.find(key), std::string::npos) << error;
    }
}

} // namespace ondrel::testing
