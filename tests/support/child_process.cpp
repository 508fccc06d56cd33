/*
 * Spawns a program with its standard error on a pipe and turns what arrives there into lines while
 * watching for the child's end. The constructor starts it; waitForLine, wait and stop then all
 * pull output through readSome, on the caller's thread, so nothing is read between calls.
 * Whichever call reaps the child sets ended_, and from then on status_ holds its result and the
 * pid is no longer signalled.
 */
#include "child_process.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace ondrel::testing {

namespace {
std::string nameOf(const std::string& entry) { return entry.substr(0, entry.find('=')); }
} // namespace

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                           const std::vector<std::string>& environment, const ChildOptions& options)
{
    int fds[2];
    if (pipe(fds) != 0)
        return;
    // The inherited environment less the names set here or unset (a program reads the first entry of a name).
    std::vector<std::string> dropped = options.unset;
    // With "B=2" given and "A" unset, inherited "A=1" and "B=1" both go and "B=2" is appended.
    for (const std::string& e : environment)
        dropped.push_back(nameOf(e));
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::find(dropped.begin(), dropped.end(), nameOf(*e)) == dropped.end())
            env.emplace_back(*e);
    env.insert(env.end(), environment.begin(), environment.end());
    std::vector<char*> envp, argv;
    // envp and argv point into the strings of env and args, so both lists must be complete before
    // this and outlive posix_spawn.
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> args = {program};
    args.insert(args.end(), arguments.begin(), arguments.end());
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    if (options.captureStdout)
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    if (!options.workingDirectory.empty())
        posix_spawn_file_actions_addchdir_np(&actions, options.workingDirectory.c_str());
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0)
        pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    // The parent's copy of the write end has to go, or the pipe would never report its end once
    // the child has exited.
    close(fds[1]);
    errFd_ = fds[0];
}

ChildProcess::~ChildProcess()
{
    // stop also reaps the child and still reads errFd_, so the descriptor is closed only
    // afterwards.
    if (pid_ > 0 && !ended_)
        stop(SIGKILL);
    if (errFd_ >= 0)
        close(errFd_);
}

bool ChildProcess::readSome(int timeoutMs)
{
    pollfd p{errFd_, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) <= 0)
        return false;
    char buf[4096];
    const ssize_t n = read(errFd_, buf, sizeof buf);
    // False stands for a timeout, the end of the pipe and an error alike; callers ask waitpid
    // whether the child has ended.
    if (n <= 0)
        return false;
    partial_.append(buf, static_cast<size_t>(n));
    // A read may stop inside a line: "ab\ncd" yields the line "ab" and keeps "cd" in partial_
    // until its newline comes.
    for (size_t nl; (nl = partial_.find('\n')) != std::string::npos;) {
        lines_.push_back(partial_.substr(0, nl));
        partial_.erase(0, nl + 1);
    }
    return true;
}

bool ChildProcess::waitForLine(const std::string& text, std::chrono::seconds limit)
{
    return waitForLine([&text](const std::string& line) { return line.find(text) != std::string::npos; }, limit);
}

bool ChildProcess::waitForLine(const std::function<bool(const std::string&)>& matches, std::chrono::seconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    // Counting from 0 lets lines read by earlier calls match too.
    size_t checked = 0;
    while (std::chrono::steady_clock::now() < end) {
        for (; checked < lines_.size(); ++checked)
            if (matches(lines_[checked]))
                return true;
        if (!readSome(100) && waitpid(pid_, &status_, WNOHANG) == pid_) {
            ended_ = true;
            // The child may have written more between the last read and its exit, so the pipe is
            // emptied before the last check.
            while (readSome(0)) {
            }
            for (; checked < lines_.size(); ++checked)
                if (matches(lines_[checked]))
                    return true;
            return false;
        }
    }
    return false;
}

int ChildProcess::wait(std::chrono::seconds limit)
{
    if (pid_ <= 0)
        return -1;
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!ended_ && std::chrono::steady_clock::now() < end) {
        // Reading while waiting keeps a talkative child from blocking on a full pipe and never
        // ending.
        readSome(50);
        if (waitpid(pid_, &status_, WNOHANG) == pid_)
            ended_ = true;
    }
    while (readSome(0)) {
    }
    if (!ended_) {
        kill(pid_, SIGKILL);
        // Blocks until the killed child is reaped, so no zombie stays behind.
        waitpid(pid_, &status_, 0);
        ended_ = true;
        return -1;
    }
    // An exit with code 3 gives 3; an end by a signal gives -1.
    return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
}

int ChildProcess::stop(int signal)
{
    if (pid_ <= 0)
        return -1; // never started: kill(-1, ...) would signal every process of the user
    // A reaped pid may already belong to another process, so it is not signalled again.
    if (ended_)
        return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
    kill(pid_, signal);
    return wait();
}

} // namespace ondrel::testing
