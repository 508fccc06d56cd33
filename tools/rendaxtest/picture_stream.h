#pragma once
// The Digole picture: a ready command stream in a file, sent to the master channel's Digole display a
// byte at a time, each byte a complete I2C transfer of its own. It is read whole first (the file is
// closed again at once), then sent in slices, so that the program can do other work between them.
#include "hardware/mpsse_i2c.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <vector>

namespace ondrel::rendaxtest {

// The file in the working folder, and the size of the stream it holds.
inline constexpr char PictureFileName[] = "myQSL_262k with Digole command";
inline constexpr size_t PictureBytes = 230'410;

struct PictureFile {
    bool opened = false;
    bool readFailed = false; // reading stopped on an error
    uint64_t size = 0;       // the file's size
    std::vector<uint8_t> bytes; // up to PictureBytes from its start
};

PictureFile ReadPictureFile(const std::filesystem::path& path);

class PictureStream {
public:
    // Sends one byte; false when it was not sent (the stream then ends).
    using ByteSender = std::function<bool(uint8_t)>;
    enum class Progress { Sending, Done, Refused };

    PictureStream(std::vector<uint8_t> bytes, ByteSender send) : bytes_(std::move(bytes)), send_(std::move(send)) {}

    // Sends bytes in order until the program clock reaches `untilMicros` (one byte at least), the last
    // byte is sent, or one is refused (none after it).
    Progress SendSlice(int64_t untilMicros);
    size_t sent() const { return sent_; }
    size_t size() const { return bytes_.size(); }

private:
    std::vector<uint8_t> bytes_;
    ByteSender send_;
    size_t sent_ = 0;
    bool refused_ = false;
};

// The bench's picture byte: one single-byte transfer to the Digole display (0x4E), then 1 us.
PictureStream::ByteSender DigolePictureSender(hw::MpsseI2c& i2c);

} // namespace ondrel::rendaxtest
