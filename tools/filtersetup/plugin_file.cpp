/*
 * Reads the plugin's bytes and puts them in place through a staging file. StagedFile::Write fills
 * and flushes a uniquely named file, MoveTo renames it over the target, and the destructor deletes
 * it if that rename did not happen. Failures pass through one helper or fill the FileError
 * directly, and the functions then return false.
 */
#include "plugin_file.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace ondrel::tools {

namespace {

// Takes the code as an argument so that callers can save errno before a close changes it.
bool fail(FileError& error, const std::string& path, int code)
{
    error = {path, std::strerror(code)};
    return false;
}

// Writes all of `n` bytes, going on after interruptions and short writes.
bool writeAll(int fd, const char* data, size_t n)
{
    while (n > 0) {
        const ssize_t w = ::write(fd, data, n);
        if (w < 0 && errno == EINTR)
            continue;
        // A write of 0 counts as failure, as retrying it could loop forever.
        if (w <= 0)
            return false;
        data += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

// A bare file name has an empty parent, which open would refuse, so it becomes ".".
std::string folderOf(const std::string& path)
{
    const std::string parent = std::filesystem::path(path).parent_path().string();
    return parent.empty() ? "." : parent;
}

} // namespace

// If the open fails, bytes keeps its old contents; after a later failure it holds what was read so
// far.
bool ReadWholeFile(const std::string& path, std::vector<char>& bytes, FileError& error)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return fail(error, path, errno);
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0;
    int code = errno;
    if (ok && !S_ISREG(st.st_mode)) {
        ok = false;
        code = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    }
    bytes.clear();
    char buffer[65536];
    while (ok) {
        const ssize_t r = ::read(fd, buffer, sizeof buffer);
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0) {
            ok = false;
            code = errno;
        } else if (r == 0) {
            break;
        } else {
            bytes.insert(bytes.end(), buffer, buffer + r);
        }
    }
    ::close(fd);
    return ok || fail(error, path, code);
}

bool MakeFolder(const std::string& folder, FileError& error)
{
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        error = {folder, ec.message()};
        return false;
    }
    // create_directories is content with an existing path; it must be a folder.
    struct stat st {};
    // stat follows links, so a link to a folder is accepted.
    if (::stat(folder.c_str(), &st) != 0)
        return fail(error, folder, errno);
    return S_ISDIR(st.st_mode) || fail(error, folder, ENOTDIR);
}

TargetKind InspectTarget(const std::string& path)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return TargetKind::Absent;
    return S_ISDIR(st.st_mode) ? TargetKind::Directory : TargetKind::Other;
}

StagedFile::~StagedFile()
{
    if (!path_.empty() && !moved_)
        ::unlink(path_.c_str());
}

bool StagedFile::Write(const std::string& folder, const std::vector<char>& bytes, FileError& error)
{
    std::string name = folder + "/.libgstusrc-XXXXXX.part";
    // The 5 is the length of ".part"; mkstemps replaces the X's before it, in name itself.
    const int fd = ::mkstemps(name.data(), 5);
    if (fd < 0)
        return fail(error, folder, errno);
    // Recorded before writing, so the destructor also removes a file whose writing failed.
    path_ = name;
    // mkstemps creates the file for its owner only, hence the fchmod. The flush comes before the
    // rename, so the installed name never stands for unflushed bytes.
    const bool ok = writeAll(fd, bytes.data(), bytes.size()) && ::fchmod(fd, 0644) == 0 && ::fsync(fd) == 0;
    const int code = errno;
    if (::close(fd) != 0 && ok)
        return fail(error, path_, errno);
    return ok || fail(error, path_, code);
}

bool StagedFile::MoveTo(const std::string& target, FileError& error)
{
    if (::rename(path_.c_str(), target.c_str()) != 0)
        return fail(error, target, errno);
    // From here the destructor must leave path_ alone, as the file now has the target's name.
    moved_ = true;
    // The new entry is made durable too; a folder that cannot be flushed does not undo the installation.
    const int dir = ::open(folderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

} // namespace ondrel::tools
