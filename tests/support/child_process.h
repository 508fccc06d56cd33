#pragma once
// Runs a program of the build as a child process and follows what it writes to standard error.
#include <chrono>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace ondrel::testing {

// How the child starts besides its program, arguments and environment.
struct ChildOptions {
    bool captureStdout = false;            // standard output joins standard error in lines()
    std::string workingDirectory;          // empty: this process's
    std::vector<std::string> unset;        // names removed from the environment the child inherits
};

class ChildProcess {
public:
    // Starts `program` with `arguments`; `environment` entries ("NAME=value") are added to this process's,
    // each replacing an inherited value of the same name.
    ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                 const std::vector<std::string>& environment, const ChildOptions& options = {});
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    // Reads standard error until a line contains `text` or the time is up (a guard against a hang).
    bool waitForLine(const std::string& text, std::chrono::seconds limit = std::chrono::seconds(30));
    // The same for the first line that `matches`.
    bool waitForLine(const std::function<bool(const std::string&)>& matches, std::chrono::seconds limit);
    // Sends a signal and waits for the end; returns the exit status (-1 when it had to be killed).
    int stop(int signal);
    // Waits for the process to end by itself.
    int wait(std::chrono::seconds limit = std::chrono::seconds(30));
    const std::vector<std::string>& lines() const { return lines_; }

private:
    bool readSome(int timeoutMs);

    pid_t pid_ = -1;
    int errFd_ = -1;
    std::string partial_;
    std::vector<std::string> lines_;
    int status_ = -1;
    bool ended_ = false;
};

} // namespace ondrel::testing
