#include "stream/analysis/psi_sections.h"

#include <algorithm>

namespace ondrel::stream {

namespace {

constexpr uint8_t PesPrivateData = 0x06;

// The printable characters (0x20..0x7F) of a registration descriptor's format identifier.
std::string RegistrationText(const uint8_t* data, int length)
{
    std::string text;
    for (int i = 0; i < length; ++i)
        if (data[i] >= 0x20 && data[i] <= 0x7F)
            text.push_back(char(data[i]));
    return text;
}

// PES private data says what it carries through its descriptors: a registration (HEVC, AC-3), a
// subtitling or an (enhanced) AC-3 descriptor sets the stream type that the programme list reads.
// Language and stream-identifier descriptors are passed over; any other descriptor ends the search.
uint8_t StreamTypeOfPrivateData(const std::vector<uint8_t>& descriptors)
{
    uint8_t streamType = PesPrivateData;
    const int size = int(descriptors.size());
    for (int at = 0; at + 2 <= size;) {
        const uint8_t tag = descriptors[at];
        const int length = descriptors[at + 1];
        const int available = std::min(length, size - at - 2);
        const uint8_t* data = descriptors.data() + at + 2;
        switch (tag) {
        case 0x05: // registration
            if (length >= 1 && length <= 8) {
                const std::string format = RegistrationText(data, available);
                if (format == "HEVC")
                    streamType = 0x24;
                else if (format == "AC-3")
                    streamType = 0x81;
            }
            break;
        case 0x0A: // ISO 639 language
        case 0x52: // stream identifier
            break;
        case 0x59: // subtitling: no codec
            streamType = 0x00;
            break;
        case 0x6A: // AC-3
            streamType = 0x81;
            break;
        case 0x7A: // enhanced AC-3
            streamType = 0x87;
            break;
        default:
            return streamType;
        }
        at += 2 + length;
    }
    return streamType;
}

// Copies bytes [from, from + length) of the section, cut at `end`.
std::vector<uint8_t> BytesUpTo(const uint8_t* s, int from, int length, int end)
{
    const int last = std::min(from + length, end);
    return from < last ? std::vector<uint8_t>(s + from, s + last) : std::vector<uint8_t>();
}

} // namespace

bool DecodePmtSection(const uint8_t* s, int size, PmtSection& pmt)
{
    // Header (8 bytes), PCR_PID and program_info_length (4) and CRC (4): section_length at least 13.
    if (size < 16)
        return false;
    const int sectionLength = size - 3;
    const int crcStart = sectionLength - 1;
    pmt.header = DecodeSectionHeader(s);
    pmt.PCR_PID = uint16_t(((s[8] & 0x1F) << 8) | s[9]);
    pmt.program_info_length = uint16_t(((s[10] & 0x0F) << 8) | s[11]);
    pmt.program_descriptors = BytesUpTo(s, 12, pmt.program_info_length, crcStart);
    pmt.entries.clear();

    int at = 12 + pmt.program_info_length;
    // An entry's five fixed bytes always lie within the section here (at most up to its last byte).
    while (at < sectionLength - 2) {
        EsEntry entry;
        entry.stream_type = s[at];
        entry.elementary_PID = uint16_t(((s[at + 1] & 0x1F) << 8) | s[at + 2]);
        entry.ES_info_length = uint16_t(((s[at + 3] & 0x0F) << 8) | s[at + 4]);
        entry.descriptors = BytesUpTo(s, at + 5, entry.ES_info_length, crcStart);
        entry.before_crc = at + 5 <= crcStart;
        if (entry.stream_type == PesPrivateData)
            entry.stream_type = StreamTypeOfPrivateData(entry.descriptors);
        pmt.entries.push_back(std::move(entry));
        at += 5 + pmt.entries.back().ES_info_length;
    }
    pmt.complete = pmt.header.table_id == 0x02 && at == crcStart;
    return true;
}

} // namespace ondrel::stream
