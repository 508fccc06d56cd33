/*
 * Loads at most PictureBytes from the start of a file into memory, and feeds a byte sequence to a
 * sender one byte at a time until a clock deadline. The position and any refusal outlive a slice,
 * so repeated calls carry on the same stream and a refusal is final.
 */
#include "picture_stream.h"

#include "hardware/clock.h"
#include "hardware/displays/digole.h"

#include <fstream>
#include <system_error>

namespace ondrel::rendaxtest {

PictureFile ReadPictureFile(const std::filesystem::path& path)
{
    PictureFile file;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return file;
    file.opened = true;
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    file.size = error ? 0 : size;
    // Sized for a whole picture, then cut to the count really read, so a short file shows in
    // bytes.size().
    file.bytes.resize(PictureBytes);
    in.read(reinterpret_cast<char*>(file.bytes.data()), static_cast<std::streamsize>(PictureBytes));
    file.bytes.resize(static_cast<size_t>(in.gcount()));
    // A short file only ends the read; anything else stopped it.
    file.readFailed = in.bad();
    return file;
}

PictureStream::Progress PictureStream::SendSlice(int64_t untilMicros)
{
    if (refused_)
        return Progress::Refused;
    do {
        if (sent_ == bytes_.size())
            return Progress::Done;
        if (!send_ || !send_(bytes_[sent_])) {
            refused_ = true;
            return Progress::Refused;
        }
        ++sent_;
    } while (currentClock().nowMicros() < untilMicros);
    return sent_ == bytes_.size() ? Progress::Done : Progress::Sending;
}

PictureStream::ByteSender DigolePictureSender(hw::MpsseI2c& i2c)
{
    // The lambda keeps a reference, so the I2C channel must outlive the sender. The wait runs
    // after a failed transfer too.
    return [&i2c](uint8_t byte) {
        const bool sent = i2c.I2cWriteSingleByte(hw::Digole::Address, byte);
        return WaitMicroseconds(1) && sent;
    };
}

} // namespace ondrel::rendaxtest
