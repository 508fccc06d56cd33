#pragma once
// The recording file: the stream reader appends every good block while the recording switch is on.
// RecordingLock guards the file between the reader (open, write, close) and the main thread (the switch,
// shut-down). Files are never truncated: a name that exists already, such as a second recording within
// the same second, gets a numbered suffix.
//
// Blocks are gathered and written about 64 KiB at a time: when the gathered bytes fill the buffer, when
// the last write is a second old (through the program's clock), when the reader is about to wait, and
// when the file is closed. A failed create or write ends the recording with a text for the log; the
// file keeps everything written up to the last whole packet and is closed cleanly (a file that kept
// nothing is removed, so a full disk leaves no empty file behind).
#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace ondrel::stream {

// The file name of a recording begun at `when` (local time): <owner>_dd_mm_yyyy_HHhMM_SS.TS, with
// "_<n>" before ".TS" for the n-th name tried after the first (n from 2). Path separators in the owner
// are replaced by "_", so the file always lands in the recording folder.
std::string RecordingFileName(const std::string& owner, const std::tm& when, int attempt = 1);

struct RecordingOptions {
    std::string directory = ".";                            // the working directory
    std::function<std::string()> owner;                     // the station's OM_ID
    std::function<std::tm()> localTime;                     // now, local time; the system's when empty
    std::function<ssize_t(int, const void*, size_t)> write; // ::write when empty (tests inject faults)
};

class RecordingOutput {
public:
    // Bytes gathered before a write.
    static constexpr size_t WriteBytes = 64 * 1024;
    // Gathered bytes are written at least this often while blocks come.
    static constexpr int64_t FlushMicros = 1'000'000;

    explicit RecordingOutput(RecordingOptions options = RecordingOptions());
    ~RecordingOutput();
    RecordingOutput(const RecordingOutput&) = delete;
    RecordingOutput& operator=(const RecordingOutput&) = delete;

    // Reader, for each block. Takes RecordingLock. With `on` clear an open file is closed. With `on` set
    // a file is created when none is open, then the block is appended. A failure clears `on`, closes the
    // file and returns the text for the log; otherwise the result is empty.
    template <typename Flag>
    std::string Record(const uint8_t* block, size_t n, Flag& on)
    {
        if (!on.load() && !IsOpen()) // only the reader opens a file: nothing to do
            return {};
        std::lock_guard lock(RecordingLock);
        if (!on.load()) {
            if (fd_ >= 0)
                return CloseLocked();
            return {};
        }
        return Ended(AppendLocked(block, n), on);
    }

    // Reader, before it waits: writes the gathered bytes (only when the last write is FlushMicros old,
    // with `onlyWhenDue`). Takes RecordingLock. A failure ends the recording as in Record.
    template <typename Flag>
    std::string Flush(Flag& on, bool onlyWhenDue)
    {
        if (!IsOpen())
            return {};
        std::lock_guard lock(RecordingLock);
        return Ended(FlushLocked(onlyWhenDue), on);
    }

    // Closes the file when one is open, after writing what was gathered; the caller holds RecordingLock.
    // Returns a text for the log when writing or closing failed, else empty.
    std::string CloseLocked();
    // Same, taking RecordingLock.
    std::string Close();
    // Under RecordingLock (or any thread, as a snapshot).
    bool IsOpen() const { return open_.load(std::memory_order_acquire); }
    // The name of the file being (or last) written, relative to the recording folder.
    std::string FileName() const;

    // Guards the file; taken by the reader around open, write and close, and by every other closer.
    mutable std::mutex RecordingLock;

private:
    template <typename Flag>
    static std::string Ended(std::string failure, Flag& on)
    {
        if (!failure.empty())
            on.store(false);
        return failure;
    }

    std::string AppendLocked(const uint8_t* block, size_t n);
    std::string FlushLocked(bool onlyWhenDue);
    std::string WriteFailedLocked(int error);
    std::string CreateLocked();

    RecordingOptions options_;
    int fd_ = -1;
    std::atomic<bool> open_{false};
    std::string name_;
    uint64_t written_ = 0;
    std::vector<uint8_t> gathered_; // WriteBytes, made once
    size_t gatheredBytes_ = 0;
    int64_t lastWriteMicros_ = 0;
};

} // namespace ondrel::stream
