/*
 * Gathers blocks in a fixed buffer and writes them to a file that is created at the first block.
 * AppendLocked opens the file through CreateLocked and passes full or overdue buffers to
 * FlushLocked; a failed write goes to WriteFailedLocked, which trims and closes the file. The
 * methods ending in Locked expect RecordingLock to be held, and answer an empty string for success
 * or a text for the log. fd_ and open_ change together, so that IsOpen can answer without the
 * lock.
 */
#include "stream/reader/recording_output.h"

#include "hardware/clock.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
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
constexpr uint64_t PacketSize = 188;

} // namespace

std::string RecordingFileName(const std::string& owner, const std::tm& when, int attempt)
{
    std::string safeOwner = owner;
    // A NUL counts as well, because the path goes to open() through c_str() and would end there.
    for (char& c : safeOwner)
        if (c == '/' || c == '\\' || c == '\0')
            c = '_';
    char stamp[64];
    // tm_mon counts from 0 and tm_year from 1900, so the values 2 and 100 print as 03 and 2000.
    std::snprintf(stamp, sizeof stamp, "_%02d_%02d_%04d_%02dh%02d_%02d", when.tm_mday, when.tm_mon + 1,
                  when.tm_year + 1900, when.tm_hour, when.tm_min, when.tm_sec);
    std::string name = safeOwner + stamp;
    if (attempt > 1)
        name += "_" + std::to_string(attempt);
    return name + ".TS";
}

RecordingOutput::RecordingOutput(RecordingOptions options) : options_(std::move(options)), gathered_(WriteBytes)
{
    // An empty directory would turn the path into "/" plus the name, at the root of the file
    // system.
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
        // O_EXCL makes the test for an existing file and the creation one step: a taken name fails
        // with EEXIST and the next suffix is tried, while any other error ends the search.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            fd_ = fd;
            name_ = std::move(name);
            written_ = 0;
            gatheredBytes_ = 0;
            // Counts creation as a write, so the first timed flush comes FlushMicros later and not
            // with the first block.
            lastWriteMicros_ = currentClock().nowMicros();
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
    while (n > 0) {
        // With 60000 bytes gathered, a block of 9400 first gives 5536 to fill the buffer, which is
        // written, and then 3864 to begin the next fill.
        const size_t take = std::min(n, WriteBytes - gatheredBytes_);
        std::memcpy(gathered_.data() + gatheredBytes_, block, take);
        gatheredBytes_ += take;
        block += take;
        n -= take;
        if (gatheredBytes_ == WriteBytes) {
            std::string failure = FlushLocked(false);
            if (!failure.empty())
                return failure;
        }
    }
    return FlushLocked(true);
}

std::string RecordingOutput::FlushLocked(bool onlyWhenDue)
{
    if (fd_ < 0 || gatheredBytes_ == 0)
        return {};
    const int64_t now = currentClock().nowMicros();
    if (onlyWhenDue && now - lastWriteMicros_ < FlushMicros)
        return {};
    lastWriteMicros_ = now;
    size_t done = 0;
    while (done < gatheredBytes_) {
        const uint8_t* from = gathered_.data() + done;
        const size_t left = gatheredBytes_ - done;
        const ssize_t r = options_.write ? options_.write(fd_, from, left) : ::write(fd_, from, left);
        if (r > 0) {
            // A write may take only part of the bytes; the next round goes on from `done`.
            done += size_t(r);
            written_ += uint64_t(r);
            continue;
        }
        if (r < 0 && errno == EINTR)
            continue;
        // A result of 0 makes no progress and sets no errno, so it is treated as a full disk
        // instead of being tried again without end.
        return WriteFailedLocked(r < 0 ? errno : ENOSPC);
    }
    gatheredBytes_ = 0;
    return {};
}

std::string RecordingOutput::WriteFailedLocked(int error)
{
    // The file keeps what was written up to its last whole packet; one that kept nothing goes.
    uint64_t kept = written_ - written_ % PacketSize;
    // After 1000 bytes, 5 whole packets (940 bytes) are kept and the last 60 are cut off. When the
    // cut fails, the file keeps its full length and that length is reported.
    if (kept != written_ && ::ftruncate(fd_, off_t(kept)) != 0)
        kept = written_;
    gatheredBytes_ = 0;
    const int fd = fd_;
    fd_ = -1;
    open_.store(false, std::memory_order_release);
    ::close(fd);
    std::string failure = "Recording stopped: writing " + name_ + " failed (" + ErrorText(error) + "), ";
    if (kept == 0 && ::unlink((options_.directory + "/" + name_).c_str()) == 0)
        return failure + "nothing kept";
    return failure + std::to_string(kept) + " bytes kept";
}

std::string RecordingOutput::CloseLocked()
{
    if (fd_ < 0)
        return {};
    std::string failure = FlushLocked(false);
    if (!failure.empty())
        return failure; // the file is closed already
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
