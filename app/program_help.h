#pragma once
// ondrel's --help and --version, answered before anything else starts (no window, no board).
#include <optional>
#include <string>

namespace ondrel::app {

// The help text: the command line, where the files are for this program (as installed or run from its
// folder), and the environment variables it reads.
std::string ReceiverHelp();

// When the arguments ask for the help or the version: prints it and returns the exit code.
std::optional<int> AnswerHelpOrVersion(int argc, const char* const* argv);

} // namespace ondrel::app
