#pragma once
// The data log: one comma-separated line per report cycle while saving is on, in a text file of the working
// directory named after the station and the time the log was opened. The main thread opens and closes it,
// only while no report thread runs; the report thread appends to it. Lines end with CR LF and are UTF-8;
// every closing first appends an empty line.
//
// A failed write stops the log: the part of its line that was written is cut off again (the log ends with
// its last whole line), nothing more is written to it until it is closed, and the failure's text goes to
// the caller, which switches saving off.
#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>

namespace ondrel::app {

// The local time of `when`, and its milliseconds.
std::tm LocalTimeOf(std::chrono::system_clock::time_point when, int* milliseconds = nullptr);

// The name of a data log opened at `when` (local time):
// <OM_ID>_ZorvelData_dd_mm_yyyy_HHhMMmnSSs.txt. Path separators in the OM_ID become "_", so the log always
// lands in its folder.
std::string DataLogFileName(const std::string& omId, const std::tm& when);

struct DataLogOptions {
    std::string directory = ".";                            // the working directory
    std::function<ssize_t(int, const void*, size_t)> write; // ::write when empty (tests inject faults)
};

class DataLog {
public:
    explicit DataLog(DataLogOptions options = DataLogOptions());
    // Closes an open log, with its empty line.
    ~DataLog();
    DataLog(const DataLog&) = delete;
    DataLog& operator=(const DataLog&) = delete;

    // Main thread: opens `name` in the log's folder for appending, creating it when missing. Empty on
    // success, else the text for the log memo (the log stays closed).
    std::string Open(const std::string& name);
    // Report thread: appends `line` and CR LF. Empty on success; else the text for the log memo, and the
    // log takes no more lines.
    std::string AppendLine(std::string_view line);
    // Main thread, with no report thread running: appends an empty line and closes. Empty on success (or
    // when nothing was open), else the text for the log memo.
    std::string Close();

    bool IsOpen() const { return fd_ >= 0; }
    // A write failed since the log was opened.
    bool Failed() const { return failed_.load(std::memory_order_acquire); }
    // The path of the open (or last) log.
    const std::string& Path() const { return path_; }

private:
    // Writes all of `bytes`; 0 on success, else the error number.
    int WriteAll(std::string_view bytes);

    DataLogOptions options_;
    int fd_ = -1;
    std::atomic<bool> failed_{false};
    std::string path_;
};

} // namespace ondrel::app
