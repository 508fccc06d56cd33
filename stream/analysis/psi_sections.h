#pragma once
// The three tables that the analysis reads, decoded from whole sections whose CRC has passed: the
// programme association table (PAT), a programme map table (PMT) and the service description table
// (SDT) of the actual transport stream. The decoders read only within the section they are given,
// whatever its length fields claim.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace ondrel::stream {

// A section's bytes from table_id to the end of its CRC_32: at most 3 + 1021.
inline constexpr int MaxSectionBytes = 1024;
// A section_length from this value on is never decoded (the largest legal one is 1021).
inline constexpr int SectionLengthLimit = 1022;

inline constexpr uint16_t NullPid = 0x1FFF;

// The fields that PAT, PMT and SDT share (their long-form section header).
struct SectionHeader {
    uint8_t table_id = 0;
    bool section_syntax_indicator = false;
    uint16_t section_length = 0;
    uint16_t table_id_extension = 0; // transport_stream_id (PAT, SDT) or program_number (PMT)
    uint8_t version_number = 0;
    bool current_next_indicator = false;
    uint8_t section_number = 0;
    uint8_t last_section_number = 0;
};

struct PatEntry {
    uint16_t program_number = 0;
    uint16_t PID = 0; // network_PID for programme 0, program_map_PID otherwise
};

struct PatSection {
    SectionHeader header;
    std::array<PatEntry, 255> entries{};
    uint8_t entry_count = 0;
};

struct EsEntry {
    uint8_t stream_type = 0; // after the descriptor rules (see DecodePmtSection)
    uint16_t elementary_PID = 0;
    uint16_t ES_info_length = 0;
    std::vector<uint8_t> descriptors; // the ES_info bytes, cut at the start of the CRC
    // The five fixed bytes end before the CRC_32 field (an entry of a section whose lengths disagree may
    // reach into it; every entry after it does too).
    bool before_crc = false;
};

struct PmtSection {
    SectionHeader header; // table_id_extension is the program_number
    uint16_t PCR_PID = NullPid;
    uint16_t program_info_length = 0;
    std::vector<uint8_t> program_descriptors; // cut at the start of the CRC
    std::vector<EsEntry> entries;
    // table_id 2 and the entries end exactly where the CRC_32 field begins.
    bool complete = false;

    uint16_t program_number() const { return header.table_id_extension; }
};

// The first descriptor of a service's loop, as far as the analysis reads it.
struct ServiceEntry {
    uint16_t service_id = 0;
    bool EIT_schedule_flag = false;
    bool EIT_present_following_flag = false;
    uint8_t running_status = 0;
    bool free_CA_mode = false;
    uint16_t descriptors_loop_length = 0;
    bool has_descriptor = false;   // the loop holds at least a descriptor's tag and length
    uint8_t descriptor_tag = 0;    // of the first descriptor
    uint8_t descriptor_length = 0;
    // From a service descriptor (tag 0x48); a field stays unset when the descriptor ends before it.
    bool has_service_type = false;
    uint8_t service_type = 0;
    bool has_provider_name = false;
    uint8_t provider_name_length = 0;
    std::string provider_name; // raw bytes, cut at the descriptor's end
    bool has_service_name = false;
    uint8_t service_name_length = 0;
    std::string service_name;
};

struct SdtSection {
    SectionHeader header; // table_id_extension is the transport_stream_id
    uint16_t original_network_id = 0;
    std::vector<ServiceEntry> services;
};

// The section_length field, from the first three bytes of a section.
uint16_t DecodeSectionLength(const uint8_t* section);
// The long-form header at the start of a section of at least 8 bytes.
SectionHeader DecodeSectionHeader(const uint8_t* section);

// Each decoder takes a whole section of `size` bytes (3 + section_length, CRC included, CRC already
// checked) and returns false when it is too short to hold its table's fixed fields and CRC.
bool DecodePatSection(const uint8_t* section, int size, PatSection& pat);
bool DecodePmtSection(const uint8_t* section, int size, PmtSection& pmt);
bool DecodeSdtSection(const uint8_t* section, int size, SdtSection& sdt);

} // namespace ondrel::stream
