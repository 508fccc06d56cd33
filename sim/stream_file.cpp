#include "stream_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace ondrel::sim {

namespace {

// Why a file with this status cannot be a stream file, or "".
std::string Refusal(const struct stat& status, const std::string& path)
{
    if (!S_ISREG(status.st_mode))
        return "not a regular file: " + path;
    if (static_cast<uint64_t>(status.st_size) > largestStreamFileBytes)
        return "larger than " + std::to_string(largestStreamFileBytes) + " bytes: " + path;
    return "";
}

} // namespace

std::string StreamFileRefusal(const std::string& path)
{
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        return "";
    return Refusal(status, path);
}

bool ReadStreamFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& why)
{
    bytes.clear();
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        return why = "cannot read " + path, false;
    if (why = Refusal(status, path); !why.empty())
        return false;
    // Without waiting, should a pipe have taken the file's place meanwhile; what was opened is looked at
    // again before anything is read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return why = "cannot read " + path, false;
    bool ok = ::fstat(fd, &status) == 0;
    if (!ok)
        why = "cannot read " + path;
    else if (why = Refusal(status, path); !why.empty())
        ok = false;
    if (ok) {
        // No more than the size it had when it was opened, should it grow meanwhile.
        bytes.resize(static_cast<size_t>(status.st_size));
        size_t got = 0;
        while (got < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                ok = false;
                why = "cannot read " + path;
                break;
            }
            if (n == 0)
                break; // it shrank meanwhile
            got += static_cast<size_t>(n);
        }
        bytes.resize(got);
        if (ok && bytes.empty()) {
            ok = false;
            why = "empty: " + path;
        }
    }
    ::close(fd);
    if (!ok)
        bytes.clear();
    return ok;
}

} // namespace ondrel::sim
