/*
 * Serialises tables in layers, each function returning a new byte vector that the next one wraps.
 * Descriptors go into the entries of a body, Section puts the long header and the CRC around the
 * body, and Packetise cuts the finished section into pieces for TsPacket. Pat, Pmt and Sdt are
 * shortcuts through the first two layers. No state is kept between calls, so sections and packets
 * can be built in any order and mixed freely. Sizes are not checked here: callers keep values
 * within the width of their fields.
 */
#include "section_writer.h"

#include "stream/analysis/crc32_mpeg.h"

#include <algorithm>

namespace ondrel::stream::test {

Bytes Section(const Header& h, const Bytes& body, int lengthDelta)
{
    // section_length counts what follows it: 5 more header bytes, the body and 4 CRC bytes. A PAT
    // with one programme has 5 + 4 + 4 = 13, and 16 bytes in all.
    const int sectionLength = 5 + int(body.size()) + 4 + lengthDelta;
    // The constants set the syntax indicator and reserved bits around the narrower fields. Version
    // 3 with current_next set gives 0xC0 | 6 | 1 = 0xC7.
    Bytes s = {h.table_id, uint8_t(0xB0 | ((sectionLength >> 8) & 0x0F)), uint8_t(sectionLength & 0xFF),
               uint8_t(h.extension >> 8), uint8_t(h.extension & 0xFF),
               uint8_t(0xC0 | ((h.version & 0x1F) << 1) | (h.current_next ? 1 : 0)), h.section_number,
               h.last_section_number};
    s.insert(s.end(), body.begin(), body.end());
    // The CRC is taken after the length is written, so a section with a false length still has a
    // matching CRC.
    const uint32_t crc = Crc32Mpeg(s.data(), s.size());
    for (int shift = 24; shift >= 0; shift -= 8)
        s.push_back(uint8_t(crc >> shift));
    return s;
}

Bytes PatBody(const std::vector<std::pair<uint16_t, uint16_t>>& programmePids)
{
    Bytes b;
    // 0xE0 fills the three reserved bits above a 13-bit PID: 0x100 is written as E1 00.
    for (const auto& [program, pid] : programmePids)
        b.insert(b.end(), {uint8_t(program >> 8), uint8_t(program), uint8_t(0xE0 | (pid >> 8)), uint8_t(pid)});
    return b;
}

Bytes PmtBody(uint16_t pcrPid, const std::vector<Es>& streams, const Bytes& programDescriptors)
{
    const size_t pil = programDescriptors.size();
    Bytes b = {uint8_t(0xE0 | (pcrPid >> 8)), uint8_t(pcrPid), uint8_t(0xF0 | (pil >> 8)), uint8_t(pil)};
    b.insert(b.end(), programDescriptors.begin(), programDescriptors.end());
    for (const Es& es : streams) {
        const size_t n = es.descriptors.size();
        // ES_info_length has 12 bits below four reserved ones: 1003 descriptor bytes are written
        // as F3 EB.
        b.insert(b.end(), {es.stream_type, uint8_t(0xE0 | (es.pid >> 8)), uint8_t(es.pid), uint8_t(0xF0 | (n >> 8)),
                           uint8_t(n)});
        b.insert(b.end(), es.descriptors.begin(), es.descriptors.end());
    }
    return b;
}

Bytes SdtBody(uint16_t originalNetworkId, const std::vector<Service>& services)
{
    Bytes b = {uint8_t(originalNetworkId >> 8), uint8_t(originalNetworkId), 0xFF};
    for (const Service& s : services) {
        const size_t n = s.descriptors.size();
        // 0xFC leaves both EIT flags clear. 0x80 gives running status 4 with free_CA_mode 0, above
        // the 12-bit loop length.
        b.insert(b.end(), {uint8_t(s.id >> 8), uint8_t(s.id), 0xFC, uint8_t(0x80 | (n >> 8)), uint8_t(n)});
        b.insert(b.end(), s.descriptors.begin(), s.descriptors.end());
    }
    return b;
}

Bytes Descriptor(uint8_t tag, const Bytes& data)
{
    // The length is one byte, so `data` may hold at most 255 bytes.
    Bytes d = {tag, uint8_t(data.size())};
    d.insert(d.end(), data.begin(), data.end());
    return d;
}

Bytes Descriptor(uint8_t tag, const std::string& data)
{
    return Descriptor(tag, Bytes(data.begin(), data.end()));
}

Bytes ServiceDescriptor(uint8_t serviceType, const std::string& provider, const std::string& name)
{
    Bytes data = {serviceType, uint8_t(provider.size())};
    data.insert(data.end(), provider.begin(), provider.end());
    data.push_back(uint8_t(name.size()));
    data.insert(data.end(), name.begin(), name.end());
    return Descriptor(0x48, data);
}

Bytes Pat(const std::vector<std::pair<uint16_t, uint16_t>>& programmePids, const Header& header)
{
    return Section(header, PatBody(programmePids));
}

Bytes Pmt(uint16_t programNumber, uint16_t pcrPid, const std::vector<Es>& streams, uint8_t version,
          bool currentNext)
{
    Header h;
    h.table_id = 0x02;
    h.extension = programNumber;
    h.version = version;
    h.current_next = currentNext;
    return Section(h, PmtBody(pcrPid, streams));
}

Bytes Sdt(const std::vector<Service>& services, uint8_t sectionNumber, uint8_t lastSectionNumber, uint8_t tableId)
{
    Header h;
    h.table_id = tableId;
    h.extension = 1;
    h.section_number = sectionNumber;
    h.last_section_number = lastSectionNumber;
    return Section(h, SdtBody(0x20, services));
}

Packet TsPacket(uint16_t pid, bool unitStart, const Bytes& payload, uint8_t continuity, bool adaptationStuffing)
{
    Packet p;
    p.fill(0xFF);
    p[0] = 0x47;
    p[1] = uint8_t((unitStart ? 0x40 : 0x00) | ((pid >> 8) & 0x1F));
    p[2] = uint8_t(pid);
    p[3] = uint8_t(0x10 | (continuity & 0x0F));
    const size_t n = std::min<size_t>(payload.size(), 184);
    size_t at = 4;
    if (adaptationStuffing && n < 184) {
        p[3] |= 0x20;
        // The field must end where the payload begins: 5 + (183 - n) = 188 - n. With n = 183 the
        // length is 0 and only the length byte is added, so there is no room for flags.
        p[4] = uint8_t(183 - n);
        if (n < 183)
            p[5] = 0x00; // no optional fields; the rest is stuffing
        at = 188 - n;
    }
    std::copy_n(payload.begin(), n, p.begin() + long(at));
    return p;
}

std::vector<Packet> Packetise(uint16_t pid, const Bytes& section, int chunk)
{
    std::vector<Packet> packets;
    size_t at = 0;
    uint8_t continuity = 0;
    // The first packet spends one byte on the pointer field.
    const size_t first = std::min<size_t>({section.size(), size_t(chunk), 183});
    Bytes payload = {0x00};
    payload.insert(payload.end(), section.begin(), section.begin() + long(first));
    const bool stuffing = chunk < 184;
    packets.push_back(TsPacket(pid, true, payload, continuity++, stuffing));
    at = first;
    while (at < section.size()) {
        const size_t n = std::min<size_t>({section.size() - at, size_t(chunk), 184});
        packets.push_back(TsPacket(pid, false, Bytes(section.begin() + long(at), section.begin() + long(at + n)),
                                   continuity++, stuffing));
        at += n;
    }
    return packets;
}

Bytes Corrupt(Bytes section)
{
    // Only the last CRC byte changes. Header, length and body stay valid, so nothing but the CRC
    // check can reject the section.
    section.back() ^= 0x01;
    return section;
}

} // namespace ondrel::stream::test
