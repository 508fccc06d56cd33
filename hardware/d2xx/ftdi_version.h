#pragma once
// Version numbers of the libftdi back-end, packed as the driver API reports them: 0x00MMmmpp (major in
// bits 16-23, minor in bits 8-15, patch in bits 0-7), each part clamped to 255.
#include <cstdint>
#include <optional>
#include <string_view>

namespace ondrel::d2xx {

uint32_t packVersion(long major, long minor, long patch);

// The version in a kernel release text such as "6.1.0-18-amd64": its leading "major.minor.patch"
// numbers (missing parts count as 0). Nothing when the text does not begin with a number.
std::optional<uint32_t> versionOfRelease(std::string_view release);

} // namespace ondrel::d2xx
