/*
 * Builds a test stream in rounds of 28 packets: one PAT, one PMT and one SDT packet, then 25
 * packets of patterned filler on the video and audio PIDs. Each table function starts from
 * tableHeader(), appends its body and patches the section length; sectionPacket() then adds the
 * CRC and wraps the result in one transport packet. The sections are built once per stream, so
 * only the continuity counters differ between repeats of a table.
 */
#include "ts_generator.h"

#include <array>
#include <cstring>
#include <string>

namespace ondrel::sim {

// Works from the most significant bit with an all-ones start and no final inversion, so running it
// over a section with its CRC appended gives 0. Empty input returns 0xFFFFFFFF.
uint32_t crc32Mpeg(const uint8_t* data, size_t length)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < length; ++i) {
        crc ^= static_cast<uint32_t>(data[i]) << 24;
        for (int b = 0; b < 8; ++b)
            crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    return crc;
}

namespace {

using Packet = std::array<uint8_t, 188>;

// Takes the section by value because the CRC is appended to it. The section may have at most 179
// bytes before that: 5 bytes of packet header and pointer field and 4 of CRC share the 188.
Packet sectionPacket(uint16_t pid, uint8_t cc, std::vector<uint8_t> section)
{
    const uint32_t crc = crc32Mpeg(section.data(), section.size());
    for (int s = 24; s >= 0; s -= 8)
        section.push_back(static_cast<uint8_t>(crc >> s));
    Packet p;
    p.fill(0xFF);
    p[0] = 0x47;
    // 0x40 marks the start of a section, which is what tells a receiver to expect the pointer
    // field.
    p[1] = static_cast<uint8_t>(0x40 | (pid >> 8));
    p[2] = static_cast<uint8_t>(pid);
    p[3] = static_cast<uint8_t>(0x10 | (cc & 0x0F));
    p[4] = 0; // pointer field
    std::memcpy(p.data() + 5, section.data(), section.size());
    return p;
}

// Table header up to and including last_section_number; length patched by finish().
std::vector<uint8_t> tableHeader(uint8_t tableId, uint16_t extension)
{
    return {tableId, 0xB0, 0x00, static_cast<uint8_t>(extension >> 8), static_cast<uint8_t>(extension), 0xC1, 0x00,
            0x00};
}

void finish(std::vector<uint8_t>& s)
{
    // The PAT has 12 bytes here, so its length is 12 - 3 + 4 = 13.
    const size_t length = s.size() - 3 + 4; // after the length field, CRC included
    s[1] = static_cast<uint8_t>(0xB0 | (length >> 8));
    s[2] = static_cast<uint8_t>(length);
}

std::vector<uint8_t> pat()
{
    auto s = tableHeader(0x00, 0x0001);
    s.insert(s.end(), {0x00, generatedProgramNumber, static_cast<uint8_t>(0xE0 | (generatedPmtPid >> 8)),
                       static_cast<uint8_t>(generatedPmtPid)});
    finish(s);
    return s;
}

std::vector<uint8_t> pmt()
{
    auto s = tableHeader(0x02, generatedProgramNumber);
    s.insert(s.end(), {static_cast<uint8_t>(0xE0 | (generatedVideoPid >> 8)), static_cast<uint8_t>(generatedVideoPid),
                       0xF0, 0x00});
    s.insert(s.end(), {0x02, static_cast<uint8_t>(0xE0 | (generatedVideoPid >> 8)),
                       static_cast<uint8_t>(generatedVideoPid), 0xF0, 0x00});
    s.insert(s.end(), {0x03, static_cast<uint8_t>(0xE0 | (generatedAudioPid >> 8)),
                       static_cast<uint8_t>(generatedAudioPid), 0xF0, 0x00});
    finish(s);
    return s;
}

std::vector<uint8_t> sdt()
{
    auto s = tableHeader(0x42, 0x0001);
    s.insert(s.end(), {0x00, 0x01, 0xFF}); // original network id, reserved
    const std::string provider = "ondrel";
    const std::string name = "ONDREL TEST";
    std::vector<uint8_t> d = {0x48, 0, 0x01, static_cast<uint8_t>(provider.size())};
    d.insert(d.end(), provider.begin(), provider.end());
    d.push_back(static_cast<uint8_t>(name.size()));
    d.insert(d.end(), name.begin(), name.end());
    // The descriptor length leaves out its tag and length bytes: 22 bytes in all give 20.
    d[1] = static_cast<uint8_t>(d.size() - 2);
    s.insert(s.end(), {0x00, generatedProgramNumber, 0xFC, static_cast<uint8_t>(0x80 | (d.size() >> 8)),
                       static_cast<uint8_t>(d.size())});
    s.insert(s.end(), d.begin(), d.end());
    s[1] = 0xF0; // SDT: section_syntax 1, reserved_future_use 1
    // Same rule as finish(), which would set the top bits to 0xB0 instead of 0xF0: 38 bytes give
    // 39.
    const size_t length = s.size() - 3 + 4;
    s[1] = static_cast<uint8_t>(0xF0 | (length >> 8));
    s[2] = static_cast<uint8_t>(length);
    return s;
}

Packet payloadPacket(uint16_t pid, uint8_t cc, uint32_t serial)
{
    Packet p;
    p[0] = 0x47;
    p[1] = static_cast<uint8_t>(pid >> 8);
    p[2] = static_cast<uint8_t>(pid);
    // Payload only, without an adaptation field, so these packets carry no PCR.
    p[3] = static_cast<uint8_t>(0x10 | (cc & 0x0F));
    for (size_t i = 4; i < p.size(); ++i)
        p[i] = static_cast<uint8_t>(serial * 31 + i);
    return p;
}

} // namespace

std::vector<uint8_t> generateTestStream(size_t packets)
{
    // Four packets hold the three tables and one audio packet; the first video packet is the
    // fifth.
    if (packets < 4)
        packets = 4;
    std::vector<uint8_t> out;
    out.reserve(packets * 188);
    // The counters may overflow, since 256 is a multiple of 16. The default 448 packets make 16
    // rounds, so every counter advances by a multiple of 16 and a repeated copy continues without
    // a jump.
    uint8_t ccPat = 0, ccPmt = 0, ccSdt = 0, ccVideo = 0, ccAudio = 0;
    const auto patSection = pat(), pmtSection = pmt(), sdtSection = sdt();
    for (size_t i = 0; i < packets; ++i) {
        Packet p;
        switch (i % 28) {
        case 0: p = sectionPacket(0x0000, ccPat++, patSection); break;
        case 1: p = sectionPacket(generatedPmtPid, ccPmt++, pmtSection); break;
        case 2: p = sectionPacket(0x0011, ccSdt++, sdtSection); break;
        default:
            // 28 is a multiple of 4, so each full round has 7 audio and 18 video packets.
            p = (i % 4 == 3) ? payloadPacket(generatedAudioPid, ccAudio++, static_cast<uint32_t>(i))
                             : payloadPacket(generatedVideoPid, ccVideo++, static_cast<uint32_t>(i));
        }
        out.insert(out.end(), p.begin(), p.end());
    }
    return out;
}

} // namespace ondrel::sim
