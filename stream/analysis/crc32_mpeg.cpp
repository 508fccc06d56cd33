#include "stream/analysis/crc32_mpeg.h"

#include <array>

namespace ondrel::stream {

namespace {

constexpr std::array<uint32_t, 256> MakeTable()
{
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t crc = i << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
        table[i] = crc;
    }
    return table;
}

constexpr std::array<uint32_t, 256> Table = MakeTable();

} // namespace

uint32_t Crc32MpegStep(uint32_t crc, uint8_t byte)
{
    return Table[((crc >> 24) ^ byte) & 0xFF] ^ (crc << 8);
}

uint32_t Crc32Mpeg(const uint8_t* bytes, size_t count)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < count; ++i)
        crc = Crc32MpegStep(crc, bytes[i]);
    return crc;
}

bool ReceivedSectionIntact(const uint8_t* section, size_t size)
{
#ifdef ONDREL_FUZZ_IGNORE_CRC
    // Fuzzing build only: a mutated section passes without a valid CRC, so the decoders behind it are reached.
    (void)section;
    (void)size;
    return true;
#else
    return Crc32Mpeg(section, size) == 0;
#endif
}

} // namespace ondrel::stream
