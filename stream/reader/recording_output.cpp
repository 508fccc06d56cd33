#include "stream/reader/recording_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <system_error>

namespace ondrel::stream {

namespace {

std::string ErrorText(int error) { return std::error_code(error, std::generic_category()).message(); }

std::tm NowLocal()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

constexpr int maxAttempts = 99;

} // namespace

std::string RecordingFileName(const std::string& owner, const std::tm& when, int attempt)
{
    std::string safeOwner = owner;
    for (char& c : safeOwner)
        if (c == '/' || c == '\\' || c == '\0')
            c = '_';
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "_%02d_%02d_%04d_%02dh%02d_%02d", when.tm_mday, when.tm_mon + 1,
                  when.tm_year + 1900, when.tm_hour, when.tm_min, when.tm_sec);
    std::string name = safeOwner + stamp;
    if (attempt > 1)
        name += "_" + std::to_string(attempt);
    return name + ".TS";
}

RecordingOutput::RecordingOutput(RecordingOptions options) : options_(std::move(options))
{
    if (options_.directory.empty())
        options_.directory = ".";
}

RecordingOutput::~RecordingOutput()
{
    std::lock_guard lock(RecordingLock);
    CloseLocked();
}

std::string RecordingOutput::FileName() const
{
    std::lock_guard lock(RecordingLock);
    return name_;
}

std::string RecordingOutput::CreateLocked()
{
    const std::tm when = options_.localTime ? options_.localTime() : NowLocal();
    const std::string owner = options_.owner ? options_.owner() : std::string("NO-INI");
    for (int attempt = 1; attempt <= maxAttempts; ++attempt) {
        std::string name = RecordingFileName(owner, when, attempt);
        const std::string path = options_.directory + "/" + name;
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            fd_ = fd;
            name_ = std::move(name);
            written_ = 0;
            open_.store(true, std::memory_order_release);
            return {};
        }
        const int error = errno;
        if (error != EEXIST)
            return "Recording impossible: cannot create " + name + " (" + ErrorText(error) + ")";
    }
    return "Recording impossible: no free file name for " + RecordingFileName(owner, when);
}

std::string RecordingOutput::AppendLocked(const uint8_t* block, size_t n)
{
    if (fd_ < 0) {
        std::string failure = CreateLocked();
        if (!failure.empty())
            return failure;
    }
    size_t done = 0;
    while (done < n) {
        const ssize_t r = options_.write ? options_.write(fd_, block + done, n - done)
                                         : ::write(fd_, block + done, n - done);
        if (r > 0) {
            done += size_t(r);
            written_ += uint64_t(r);
            continue;
        }
        if (r < 0 && errno == EINTR)
            continue;
        const int error = r < 0 ? errno : ENOSPC;
        std::string failure = "Recording stopped: writing " + name_ + " failed (" + ErrorText(error) + "), " +
                              std::to_string(written_) + " bytes kept";
        CloseLocked();
        return failure;
    }
    return {};
}

std::string RecordingOutput::CloseLocked()
{
    if (fd_ < 0)
        return {};
    const int fd = fd_;
    fd_ = -1;
    open_.store(false, std::memory_order_release);
    if (::close(fd) == 0)
        return {};
    const int error = errno;
    if (error == EINTR) // the descriptor is released all the same
        return {};
    return "Recording stopped: closing " + name_ + " failed (" + ErrorText(error) + ")";
}

std::string RecordingOutput::Close()
{
    std::lock_guard lock(RecordingLock);
    return CloseLocked();
}

} // namespace ondrel::stream
