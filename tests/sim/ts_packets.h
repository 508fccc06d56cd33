/*
 * Decodes 188-byte transport packets field by field, so that tests can compare clocks and counters
 * as plain numbers; an absent clock is an empty optional, not 0.
 */
#pragma once
// Reading the transport packets a simulated carrier sends: PID, continuity counter, PCR, PTS and DTS.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace ondrel::testing {

struct TsPacketInfo {
    uint16_t pid = 0;
    uint8_t cc = 0;
    bool payload = false;
    std::optional<uint64_t> pcrBase; // 90 kHz part
    std::optional<uint64_t> pts, dts;
};

inline TsPacketInfo ParsePacket(const uint8_t* p)
{
    TsPacketInfo info;
    info.pid = static_cast<uint16_t>(((p[1] & 0x1F) << 8) | p[2]);
    info.cc = p[3] & 0x0F;
    info.payload = (p[3] & 0x10) != 0;
    size_t start = 4;
    if (p[3] & 0x20) {
        // A length of 7 covers the flags byte and the six PCR bytes; shorter fields cannot hold
        // one.
        if (p[4] >= 7 && (p[5] & 0x10))
            info.pcrBase = (uint64_t{p[6]} << 25) | (uint64_t{p[7]} << 17) | (uint64_t{p[8]} << 9) |
                           (uint64_t{p[9]} << 1) | (p[10] >> 7);
        start += 1u + p[4];
    }
    const uint8_t* s = p + start;
    auto stamp = [](const uint8_t* b) {
        return (static_cast<uint64_t>((b[0] >> 1) & 7) << 30) | (uint64_t{b[1]} << 22) |
               (static_cast<uint64_t>(b[2] >> 1) << 15) | (uint64_t{b[3]} << 7) | (b[4] >> 1);
    };
    // The stamps end at 9 + 5 + 5 = 19 bytes into the PES header, so that many must fit. A full
    // adaptation field gives start = 4 + 1 + 183 = 188 and stops here.
    if ((p[1] & 0x40) && info.payload && start + 19 <= 188 && s[0] == 0 && s[1] == 0 && s[2] == 1 && s[3] >= 0xC0 &&
        s[3] <= 0xEF) {
        const int flags = s[7] >> 6;
        if (flags & 2)
            info.pts = stamp(s + 9);
        // 2 means a PTS alone, 3 a PTS followed by a DTS.
        if (flags == 3)
            info.dts = stamp(s + 14);
    }
    return info;
}

inline std::vector<TsPacketInfo> ParsePackets(const std::vector<uint8_t>& bytes)
{
    std::vector<TsPacketInfo> out;
    for (size_t i = 0; i + 188 <= bytes.size(); i += 188)
        out.push_back(ParsePacket(bytes.data() + i));
    return out;
}

} // namespace ondrel::testing
