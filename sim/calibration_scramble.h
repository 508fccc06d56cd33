#pragma once
// The scramble of the ppm calibration record that sits in the first 14 bytes of the bridge EEPROM's user
// area. The receiver decodes it at start-up; the simulated board's encoder writes it. Header only, so that
// both sides share one definition.
//
// Record layout (14 stored bytes, positions 0 to 13):
//   0..7   key bytes: each gives the offset of its position (below); their decoded characters mean nothing.
//   8..11  the correction in hundredths of a ppm as four characters of a signed decimal integer
//          ("0150" for 1.50 ppm, "-125" for -1.25 ppm).
//   12..13 the validity marker "Pm".
//
// Offset of position p (0..7), from the stored byte b at p and the table entry T[p]:
//   offset = T[p] + b * 0x9E3779B1   (modulo 2^32, taken as a signed 32-bit value)
// Storage of a character code c at position j with the offset o of position j mod 8
// (k0 = bits 0-7 of o, k1 = bits 8-15 of o):
//   stored = ((c XOR k1) + k0) mod 256        and back:   c = ((stored - k0) mod 256) XOR k1
// Positions 8..13 thus take the offsets of positions 0..5, which the key bytes fix.
#include <array>
#include <cstddef>
#include <cstdint>

namespace ondrel::calibration {

inline constexpr size_t RecordBytes = 14;
inline constexpr size_t KeyBytes = 8;
inline constexpr size_t ValuePosition = 8; // first of the four value characters
inline constexpr size_t ValueLength = 4;
inline constexpr size_t MarkerPosition = 12;
inline constexpr std::array<char, 2> ValidityMarker = {'P', 'm'};

inline constexpr std::array<int32_t, KeyBytes> ScrambleTable = {
    0x1F3A5C27, -0x2B7E1516, 0x62D4E3A9, -0x0C4F8B3D, 0x7A1B9E05, -0x55AA3C71, 0x3E9D0F62, -0x10293847,
};

// The offset of position p (0..7) given the byte stored there.
constexpr int32_t PositionOffset(size_t p, uint8_t storedByte)
{
    const uint32_t t = static_cast<uint32_t>(ScrambleTable[p]);
    return static_cast<int32_t>(t + static_cast<uint32_t>(storedByte) * 0x9E3779B1u);
}

constexpr uint8_t StoreCode(uint8_t code, int32_t offset)
{
    const uint32_t o = static_cast<uint32_t>(offset);
    return static_cast<uint8_t>((code ^ ((o >> 8) & 0xFF)) + (o & 0xFF));
}

constexpr uint8_t RecoverCode(uint8_t stored, int32_t offset)
{
    const uint32_t o = static_cast<uint32_t>(offset);
    return static_cast<uint8_t>(static_cast<uint8_t>(stored - (o & 0xFF)) ^ ((o >> 8) & 0xFF));
}

static_assert(RecoverCode(StoreCode('7', PositionOffset(3, 0xA5)), PositionOffset(3, 0xA5)) == '7');

// The characters of a stored record (the key positions' characters mean nothing).
constexpr std::array<char, RecordBytes> RecoverRecordText(const std::array<uint8_t, RecordBytes>& record)
{
    std::array<char, RecordBytes> text{};
    for (size_t j = 0; j < RecordBytes; ++j)
        text[j] = static_cast<char>(RecoverCode(record[j], PositionOffset(j % KeyBytes, record[j % KeyBytes])));
    return text;
}

} // namespace ondrel::calibration
