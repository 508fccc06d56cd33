/*
 * Loads a whole JPEG file into memory, decodes it and hands back an RGB picture, or false with a
 * reason.
 */
#include "jpeg_file.h"

#include "jpeg/jpeg_codec.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace ondrel::ondrelcheck {

bool LoadJpegFile(const std::filesystem::path& path, QImage& picture, std::string& reason)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        reason = "cannot open " + path.filename().string();
        return false;
    }
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (bytes.empty()) {
        reason = "empty file";
        return false;
    }
    const jpeg::DecodedPicture decoded = jpeg::Decode(bytes.data(), bytes.size());
    if (!decoded.ok) {
        reason = decoded.error;
        return false;
    }
    QImage image(decoded.width, decoded.height, QImage::Format_RGB888);
    if (image.isNull()) {
        reason = "picture too large";
        return false;
    }
    // The decoded rows are packed, while QImage pads each line to a multiple of 4 bytes, so rows
    // are copied singly: a width of 5 gives 15 bytes here and 16 there.
    const size_t rowBytes = size_t(decoded.width) * 3;
    for (int y = 0; y < decoded.height; ++y)
        std::memcpy(image.scanLine(y), decoded.rgb.data() + size_t(y) * rowBytes, rowBytes);
    // Assigned last, so a failure leaves the caller's picture untouched.
    picture = std::move(image);
    return true;
}

} // namespace ondrel::ondrelcheck
