/*
 * Writes the data log through plain POSIX descriptors and turns errors into text for the caller.
 * Open, AppendLine and Close share fd_ and failed_: fd_ below zero means closed, and failed_ stops
 * further writes until the next Open. AppendLine and Close send their bytes through WriteAll,
 * which deals with short and interrupted writes.
 */
#include "app/reports/data_log.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

namespace ondrel::app {

namespace {

std::string ErrorText(int error) { return std::error_code(error, std::generic_category()).message(); }

} // namespace

std::tm LocalTimeOf(std::chrono::system_clock::time_point when, int* milliseconds)
{
    if (milliseconds) {
        // The remainder is brought into 0..999 also for times before 1970: -250 gives -250 + 1000
        // = 750.
        const auto sinceEpoch = std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch());
        *milliseconds = static_cast<int>((sinceEpoch.count() % 1000 + 1000) % 1000);
    }
    const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    std::tm local{};
    localtime_r(&seconds, &local);
    return local;
}

std::string DataLogFileName(const std::string& omId, const std::tm& when)
{
    std::string owner = omId;
    for (char& c : owner)
        if (c == '/' || c == '\\' || c == '\0')
            c = '_';
    char stamp[80];
    // tm_mon counts from 0 and tm_year from 1900: 2 and 124 give 03 and 2024.
    std::snprintf(stamp, sizeof stamp, "_ZorvelData_%02d_%02d_%04d_%02dh%02dmn%02ds.txt", when.tm_mday,
                  when.tm_mon + 1, when.tm_year + 1900, when.tm_hour, when.tm_min, when.tm_sec);
    return owner + stamp;
}

DataLog::DataLog(DataLogOptions options) : options_(std::move(options))
{
    // Open joins folder and name with a slash, so an empty folder would put the log in the root.
    if (options_.directory.empty())
        options_.directory = ".";
}

DataLog::~DataLog() { Close(); }

std::string DataLog::Open(const std::string& name)
{
    Close();
    path_ = options_.directory + "/" + name;
    // Cleared only after Close, which reads the flag to decide whether the old log still gets its
    // empty line.
    failed_.store(false, std::memory_order_release);
    fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd_ < 0)
        return "Data log not saved: " + path_ + " cannot be opened (" + ErrorText(errno) + ")";
    return {};
}

int DataLog::WriteAll(std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t r = options_.write ? options_.write(fd_, bytes.data(), bytes.size())
                                         : ::write(fd_, bytes.data(), bytes.size());
        if (r > 0) {
            bytes.remove_prefix(static_cast<size_t>(r));
            continue;
        }
        if (r < 0 && errno == EINTR)
            continue;
        // A write that takes nothing and reports no error would repeat for ever, so it counts as a
        // full disk.
        return r < 0 ? errno : ENOSPC;
    }
    return 0;
}

std::string DataLog::AppendLine(std::string_view line)
{
    // A closed or failed log gives the same empty answer as success, so a failure is told once.
    if (fd_ < 0 || Failed())
        return {};
    std::string bytes(line);
    bytes += "\r\n";
    // Where the line starts: a write that fails part-way is cut back to there, so the log ends with its
    // last whole line.
    const off_t start = ::lseek(fd_, 0, SEEK_END);
    if (const int error = WriteAll(bytes)) {
        failed_.store(true, std::memory_order_release);
        std::string failure = "Data log " + path_ + ": writing failed (" + ErrorText(error) + "), saving switched off";
        if (start < 0 || ::ftruncate(fd_, start) != 0)
            failure += "; its last line may be cut short";
        return failure;
    }
    return {};
}

std::string DataLog::Close()
{
    if (fd_ < 0)
        return {};
    int error = Failed() ? 0 : WriteAll("\r\n");
    // An interrupted close counts as done, and an earlier write error is the one reported.
    if (::close(fd_) != 0 && errno != EINTR && error == 0)
        error = errno;
    fd_ = -1;
    if (error)
        return "Data log " + path_ + ": closing failed (" + ErrorText(error) + ")";
    return {};
}

} // namespace ondrel::app
