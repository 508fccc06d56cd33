#pragma once
// The answers to --help and --version, which every program of the system gives before it starts anything
// else: no window, no board, no GStreamer. Any other argument is left to the program.
#include <functional>
#include <optional>
#include <string>

namespace ondrel::receiver {

// The version of this build, as --version prints it after the program's name.
const char* ProgramVersion();

// When an argument after the program's name is "--help" or "--version" (the first of them counts), prints
// `help()` or "<name> <version>" on standard output and returns the exit code: 0, or 1 when the text
// could not be written. Nothing otherwise.
std::optional<int> AnswerInformationRequest(int argc, const char* const* argv, const char* name,
                                            const std::function<std::string()>& help);

} // namespace ondrel::receiver
