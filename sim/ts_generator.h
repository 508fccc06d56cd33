#pragma once
// A small transport stream for the simulated carrier when the scenario names no file: one programme
// with PAT, PMT and SDT and continuity-counted packets on its video and audio PIDs.
#include <cstdint>
#include <cstddef>
#include <vector>

namespace ondrel::sim {

inline constexpr uint16_t generatedProgramNumber = 1;
inline constexpr uint16_t generatedPmtPid = 0x0100;
inline constexpr uint16_t generatedVideoPid = 0x0101;
inline constexpr uint16_t generatedAudioPid = 0x0102;

// `packets` transport packets (at least 4), a whole number of 1316-byte blocks when packets % 7 == 0.
std::vector<uint8_t> generateTestStream(size_t packets = 7 * 64);

uint32_t crc32Mpeg(const uint8_t* data, size_t length);

} // namespace ondrel::sim
