#pragma once
// JPEG encoding and decoding with the IJG API of libjpeg-turbo. Plain C++ with no other dependency of the
// program, so that a tool can link it alone (target ondrel_jpeg).
//
// A broken or truncated file never ends the process: the library's errors come back as a failed result
// with the library's own message. Decoding refuses pictures larger than the caller's limit before any
// pixel memory is taken.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ondrel::jpeg {

// How the pixels of a picture to encode are laid out: 4 bytes per pixel, blue-green-red-unused in memory
// (a 32-bit 0xffRRGGBB word on a little-endian machine, as the video frames and QImage::Format_RGB32 hold
// them), or 3 bytes red-green-blue.
enum class PixelLayout { Bgrx, Rgb };

struct EncodeResult {
    bool ok = false;
    std::vector<uint8_t> bytes; // the JPEG file
    std::string error;          // why it failed (empty when ok)
};

// Encodes width x height pixels, `stride` bytes from one row to the next, at `quality` (1..100; other
// values are brought within).
EncodeResult Encode(const uint8_t* pixels, int width, int height, size_t stride, PixelLayout layout, int quality);

struct DecodedPicture {
    bool ok = false;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb; // width x height x 3 bytes, red-green-blue, rows packed
    std::string error;        // why it failed (empty when ok)
};

// Decodes a JPEG file held in memory. Pictures wider or higher than `maxSide` are refused.
DecodedPicture Decode(const uint8_t* data, size_t size, int maxSide = 8192);

} // namespace ondrel::jpeg
