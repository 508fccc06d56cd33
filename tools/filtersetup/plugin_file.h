#pragma once
// The plugin file on disk: reading the copy beside the program, and installing it. An installation writes
// a hidden staging file in the target folder, flushes it to disk and renames it over the installed name, so
// a second run replaces the file in one step and a program starting meanwhile finds the old file or the
// new one, never a part of one. Errors carry the path at fault and the system's reason.
#include <string>
#include <vector>

namespace ondrel::tools {

struct FileError {
    std::string path;
    std::string reason;
};

// Reads a whole regular file.
bool ReadWholeFile(const std::string& path, std::vector<char>& bytes, FileError& error);

// Creates the folder and the folders above it as needed.
bool MakeFolder(const std::string& folder, FileError& error);

// What is at the installed name now. A symbolic link counts as itself (it is replaced as a link; what it
// points to is never touched).
enum class TargetKind { Absent, Directory, Other };
TargetKind InspectTarget(const std::string& path);

// A staging file in the target folder. Its name begins with a dot and does not end in ".so", so a plugin
// scan never takes it. It is removed when the object goes, unless it was moved into place.
class StagedFile {
public:
    StagedFile() = default;
    ~StagedFile();
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    // Writes `bytes` (mode 0644) and flushes them to disk.
    bool Write(const std::string& folder, const std::vector<char>& bytes, FileError& error);
    const std::string& path() const { return path_; }
    // Renames the file over `target` and flushes the folder entry.
    bool MoveTo(const std::string& target, FileError& error);

private:
    std::string path_;
    bool moved_ = false;
};

} // namespace ondrel::tools
