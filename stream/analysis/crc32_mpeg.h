#pragma once
// The CRC that closes every PSI/SI section: CRC-32/MPEG-2 (polynomial 0x04C11DB7, most significant bit
// first, register preset to all ones, no final inversion). A section is intact when the CRC over all its
// bytes, its own CRC_32 field included, is 0.
#include <cstddef>
#include <cstdint>

namespace ondrel::stream {

// One table-driven step: the register after `byte`.
uint32_t Crc32MpegStep(uint32_t crc, uint8_t byte);

// The CRC of `count` bytes, starting from the preset register.
uint32_t Crc32Mpeg(const uint8_t* bytes, size_t count);

// Whether a received section of `size` bytes (its CRC_32 field last) is intact. Every reader of received
// tables asks this one; a fuzzing build (ONDREL_FUZZ_IGNORE_CRC) takes every section for intact.
bool ReceivedSectionIntact(const uint8_t* section, size_t size);

} // namespace ondrel::stream
