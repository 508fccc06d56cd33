/*
 * Scans the arguments once and builds the reply as one string, whose write and flush together
 * decide the exit code.
 */
#include "receiver/program_information.h"

#include <cstdio>
#include <cstring>

#ifndef ONDREL_VERSION
#define ONDREL_VERSION "unknown"
#endif

namespace ondrel::receiver {

const char* ProgramVersion() { return ONDREL_VERSION; }

std::optional<int> AnswerInformationRequest(int argc, const char* const* argv, const char* name,
                                            const std::function<std::string()>& help)
{
    for (int i = 1; i < argc; ++i) {
        const bool wantsHelp = std::strcmp(argv[i], "--help") == 0;
        if (!wantsHelp && std::strcmp(argv[i], "--version") != 0)
            continue;
        // help() is called only for --help, so other starts never build its text.
        std::string text = wantsHelp ? help() : std::string(name) + " " + ProgramVersion() + "\n";
        const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
        // Output may be buffered, so a full disk can show only at the flush: 0 needs both to
        // succeed.
        return std::fflush(stdout) == 0 && written ? 0 : 1;
    }
    return std::nullopt;
}

} // namespace ondrel::receiver
