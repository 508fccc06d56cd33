#pragma once
// The transport-stream files a scenario names (a bridge's or a carrier's ts_file). The simulated board
// holds each one whole in memory and plays it in a loop, so it reads only a regular file of at most
// largestStreamFileBytes: a named pipe would block the open or the read for good, and a device such as
// /dev/zero never ends.
#include <cstdint>
#include <string>
#include <vector>

namespace ondrel::sim {

// 256 MiB: minutes of a typical carrier's stream (17 at 2 Mbit/s), far above any clip a test loops.
inline constexpr uint64_t largestStreamFileBytes = uint64_t{256} << 20;

// Why the path, as it stands now, can never be a stream file (not a regular file, or too large), or ""
// when it may be one; a path that does not exist (yet) is left to the read. Looks without opening it,
// so it never waits. For the scenario reader, which says the line.
std::string StreamFileRefusal(const std::string& path);

// Reads the whole stream file; false with the reason (which names the path) when it is not a regular
// file, is too large, cannot be read or is empty. Never waits on a pipe or a device.
bool ReadStreamFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& why);

} // namespace ondrel::sim
