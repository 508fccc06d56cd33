#pragma once
// The service tools' --help and --version, answered before anything else starts (no window, no board).
#include <optional>
#include <string>

namespace ondrel::tools {

std::string CheckerHelp();
std::string BenchHelp();
std::string FilterSetupHelp();

// When the arguments ask for the help or the version of the tool `name` ("ondrelcheck", "rendaxtest" or
// "filtersetup"): prints it and returns the exit code.
std::optional<int> AnswerHelpOrVersion(const char* name, int argc, const char* const* argv);

} // namespace ondrel::tools
