/*
 * Packs version parts into one integer, and reads up to three dot-separated numbers from the front
 * of a release text to feed it.
 */
#include "ftdi_version.h"

#include <algorithm>

namespace ondrel::d2xx {

namespace {
uint32_t clampPart(long part) { return static_cast<uint32_t>(std::clamp<long>(part, 0, 255)); }
} // namespace

uint32_t packVersion(long major, long minor, long patch)
{
    return clampPart(major) << 16 | clampPart(minor) << 8 | clampPart(patch);
}

std::optional<uint32_t> versionOfRelease(std::string_view release)
{
    long parts[3] = {0, 0, 0};
    size_t pos = 0;
    for (int i = 0; i < 3; ++i) {
        const size_t start = pos;
        long value = 0;
        while (pos < release.size() && release[pos] >= '0' && release[pos] <= '9') {
            // The cap lies above 255, so an oversized part still packs as 255.
            value = std::min<long>(value * 10 + (release[pos] - '0'), 1000); // stays far below overflow
            ++pos;
        }
        if (pos == start) {
            if (i == 0)
                return std::nullopt;
            // A trailing dot, as in "6.", leaves the remaining parts at 0, giving 0x060000.
            break;
        }
        parts[i] = value;
        if (pos >= release.size() || release[pos] != '.')
            break;
        ++pos;
    }
    return packVersion(parts[0], parts[1], parts[2]);
}

} // namespace ondrel::d2xx
