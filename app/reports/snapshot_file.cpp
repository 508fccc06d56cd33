/*
 * Creates a picture file under the first free name and writes the whole JPEG into it, moving to
 * another name only when the current one exists. Other failures end the attempt with the system's
 * reason.
 */
#include "app/reports/snapshot_file.h"

#include "app/reports/picture_rules.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace ondrel::app {

namespace {

constexpr int MaxAttempts = 999;

std::string ErrorText(int error) { return std::strerror(error); }

} // namespace

SnapshotWrite WriteSnapshotFile(const std::string& directory, const std::tm& when, const std::vector<uint8_t>& jpeg)
{
    SnapshotWrite result;
    for (int attempt = 1; attempt <= MaxAttempts; ++attempt) {
        result.path = directory + SnapshotFileName(when, attempt);
        // O_EXCL makes the existence check and the creation one step, so a file that appears
        // meanwhile is not overwritten.
        const int fd = ::open(result.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) {
            const int error = errno;
            if (error == EEXIST)
                continue;
            result.error = ErrorText(error);
            return result;
        }
        size_t done = 0;
        int error = 0;
        while (done < jpeg.size()) {
            // write may take fewer bytes than asked: if 4096 of 10000 go through, the next call
            // starts at offset 4096 with 5904 left.
            const ssize_t n = ::write(fd, jpeg.data() + done, jpeg.size() - done);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                error = errno;
                break;
            }
            done += static_cast<size_t>(n);
        }
        // close can report a write error late; an error already held is kept as the first cause.
        if (::close(fd) != 0 && error == 0)
            error = errno;
        if (error != 0) {
            ::unlink(result.path.c_str());
            result.error = ErrorText(error);
            return result;
        }
        result.ok = true;
        return result;
    }
    result.path = directory + SnapshotFileName(when);
    result.error = "no free file name";
    return result;
}

} // namespace ondrel::app
