#pragma once
// Builds PSI/SI sections (CRC included) and the transport packets that carry them, for the analysis
// tests.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace ondrel::stream::test {

using Bytes = std::vector<uint8_t>;
using Packet = std::array<uint8_t, 188>;

// The fields of a long-form section header.
struct Header {
    uint8_t table_id = 0x00;
    uint16_t extension = 1; // transport_stream_id or program_number
    uint8_t version = 0;
    bool current_next = true;
    uint8_t section_number = 0;
    uint8_t last_section_number = 0;
};

// A whole section: header, `body` and a CRC_32 that makes the CRC over the section 0. `lengthDelta` is
// added to the section_length written (for sections that lie about their length).
Bytes Section(const Header& header, const Bytes& body, int lengthDelta = 0);

// Bodies of the three tables.
Bytes PatBody(const std::vector<std::pair<uint16_t, uint16_t>>& programmePids); // {program_number, PID}
struct Es {
    uint8_t stream_type;
    uint16_t pid;
    Bytes descriptors = {};
};
Bytes PmtBody(uint16_t pcrPid, const std::vector<Es>& streams, const Bytes& programDescriptors = {});
struct Service {
    uint16_t id;
    Bytes descriptors;
};
Bytes SdtBody(uint16_t originalNetworkId, const std::vector<Service>& services);

Bytes Descriptor(uint8_t tag, const Bytes& data);
Bytes Descriptor(uint8_t tag, const std::string& data);
Bytes ServiceDescriptor(uint8_t serviceType, const std::string& provider, const std::string& name);

// Ready-made sections.
Bytes Pat(const std::vector<std::pair<uint16_t, uint16_t>>& programmePids, const Header& header = {});
Bytes Pmt(uint16_t programNumber, uint16_t pcrPid, const std::vector<Es>& streams, uint8_t version = 0,
          bool currentNext = true);
Bytes Sdt(const std::vector<Service>& services, uint8_t sectionNumber = 0, uint8_t lastSectionNumber = 0,
          uint8_t tableId = 0x42);

// One packet: header, then `payload` (at most 184 bytes). The rest is filled with 0xFF after the payload
// (stuffing after the end of a section), or, with `adaptationStuffing`, by an adaptation field in front
// of it, so that every payload byte belongs to the section.
Packet TsPacket(uint16_t pid, bool unitStart, const Bytes& payload, uint8_t continuity = 0,
                bool adaptationStuffing = false);

// Packets carrying `section` from a section start: the first with a pointer field of 0, the rest
// continuing. With a `chunk` below 184 each packet carries at most that many section bytes behind an
// adaptation field.
std::vector<Packet> Packetise(uint16_t pid, const Bytes& section, int chunk = 184);

// `section` with one of its CRC bytes flipped.
Bytes Corrupt(Bytes section);

} // namespace ondrel::stream::test
