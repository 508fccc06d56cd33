#pragma once
// One 188-byte transport-stream packet, decoded: the header, the adaptation field and where the payload
// lies. Every field is read within the packet, whatever its bytes claim.
#include <array>
#include <cstdint>

namespace ondrel::stream {

inline constexpr int TsPacketSize = 188;

// The optional fields of an adaptation field (ISO/IEC 13818-1). Decoded for completeness; the table
// analysis reads none of them.
struct AdaptationField {
    bool discontinuity_indicator = false;
    bool random_access_indicator = false;
    bool elementary_stream_priority_indicator = false;
    bool PCR_flag = false;
    bool OPCR_flag = false;
    bool splicing_point_flag = false;
    bool transport_private_data_flag = false;
    bool adaptation_field_extension_flag = false;
    uint64_t program_clock_reference_base = 0; // 33 bits
    uint16_t program_clock_reference_extension = 0; // 9 bits
    uint64_t original_program_clock_reference_base = 0;
    uint16_t original_program_clock_reference_extension = 0;
    int8_t splice_countdown = 0;
    uint8_t transport_private_data_length = 0;
    uint8_t private_data_offset = 0; // offset of the private data in the packet
    uint8_t adaptation_field_extension_length = 0;
    bool ltw_flag = false;
    bool piecewise_rate_flag = false;
    bool seamless_splice_flag = false;
    bool ltw_valid_flag = false;
    uint16_t ltw_offset = 0;
    uint32_t piecewise_rate = 0;
    uint8_t splice_type = 0;
    uint64_t DTS_next_AU = 0;
    // False when a field claimed more bytes than the adaptation field holds; decoding stopped there.
    bool complete = true;
};

// The record that each packet is decoded into (reused from packet to packet).
struct TsPacketInfo {
    std::array<uint8_t, TsPacketSize> bytes{};
    uint8_t sync_byte = 0;
    bool transport_error_indicator = false;
    bool payload_unit_start_indicator = false;
    bool transport_priority = false;
    uint16_t PID = 0;
    uint8_t transport_scrambling_control = 0;
    uint8_t adaptation_field_control = 0;
    uint8_t continuity_counter = 0;
    uint8_t adaptation_field_length = 0;
    AdaptationField adaptation;
    uint8_t payload_offset = 4;  // first payload byte in `bytes`
    uint8_t payload_count = 0;   // at most 184

    const uint8_t* payload() const { return bytes.data() + payload_offset; }
};

// Fills `info` from the 188 bytes at `packet`. True when the packet carries payload bytes: adaptation
// field control 1 or 3 and at least one byte after the adaptation field. A transport error or a wrong
// sync byte does not stop the decoding.
bool ParseTsPacketHeader(const uint8_t* packet, TsPacketInfo& info);

} // namespace ondrel::stream
