/*
 * Finds the samples of a sound image without copying them. ParseWave walks the chunks in whatever
 * order they come, then checks the format and writes its results only when everything has passed,
 * so a refusal leaves the caller's variables as they were. The samples point into the image, which
 * must outlive them.
 */
#include "widgets/wave_image.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace ondrel::widgets {

namespace {

uint32_t u32(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

uint16_t u16(const uint8_t* p)
{
    return uint16_t(p[0] | (p[1] << 8));
}

bool named(const uint8_t* p, const char* id)
{
    return std::memcmp(p, id, 4) == 0;
}

} // namespace

bool ParseWave(std::span<const uint8_t> image, PcmFormat& format, std::span<const uint8_t>& samples)
{
    if (image.size() < 12 || !named(image.data(), "RIFF") || !named(image.data() + 8, "WAVE"))
        return false;
    // The RIFF size may claim less than the image holds, never more.
    const uint64_t riffEnd = std::min<uint64_t>(uint64_t(u32(image.data() + 4)) + 8, image.size());
    std::optional<PcmFormat> found;
    std::span<const uint8_t> data;
    bool haveData = false;
    // Positions are 64-bit, so adding a 32-bit chunk size cannot wrap past the bounds check.
    for (uint64_t at = 12; at + 8 <= riffEnd;) {
        const uint8_t* chunk = image.data() + at;
        const uint64_t size = u32(chunk + 4);
        const uint64_t body = at + 8;
        if (body + size > riffEnd)
            return false;
        if (named(chunk, "fmt ")) {
            if (size < 16)
                return false;
            const uint8_t* f = chunk + 8;
            if (u16(f) != 1)
                return false;
            // A later format chunk replaces an earlier one, whereas the first data chunk stays. A
            // rate too large for int turns negative and fails the range check below.
            found = PcmFormat{int(u32(f + 4)), int(u16(f + 2)), int(u16(f + 14))};
        } else if (named(chunk, "data") && !haveData) {
            data = image.subspan(size_t(body), size_t(size));
            haveData = true;
        }
        // Chunks are padded to an even length.
        at = body + size + (size & 1);
    }
    if (!found || !haveData)
        return false;
    const PcmFormat& f = *found;
    if (f.Channels < 1 || f.Channels > 2 || (f.BitsPerSample != 8 && f.BitsPerSample != 16) || f.SampleRate < 1 ||
        f.SampleRate > 384000)
        return false;
    // 16-bit stereo makes 4-byte frames, so 10 bytes are refused; an empty data chunk passes.
    const size_t frame = size_t(f.Channels * f.BitsPerSample / 8);
    if (data.size() % frame != 0)
        return false;
    format = f;
    samples = data;
    return true;
}

} // namespace ondrel::widgets
