/*
 * Decodes a packet into a reusable record and works out where its payload lies. The adaptation
 * field control decides whether an adaptation field is decoded or the old one is reset. A bounded
 * cursor walks that field in the fixed order of its optional parts, so each part starts where the
 * one before it ended. A part that does not fit clears `complete`, but the payload position is
 * unaffected, as it comes from the length byte alone.
 */
#include "stream/analysis/ts_packet.h"

#include <algorithm>
#include <cstring>

namespace ondrel::stream {

namespace {

// Reads the fields of an adaptation field that occupies bytes [begin, end) of the packet.
class AdaptationReader {
public:
    AdaptationReader(const uint8_t* bytes, int begin, int end) : bytes_(bytes), at_(begin), end_(end) {}

    // True when `n` more bytes lie within the field.
    bool has(int n) const { return at_ + n <= end_; }
    // Checks no bound itself: call has() first.
    uint8_t byte() { return bytes_[at_++]; }
    int at() const { return at_; }
    void skip(int n) { at_ += n; }
    // A reader of the next `n` bytes, cut at this reader's end.
    AdaptationReader limited(int n) const { return AdaptationReader(bytes_, at_, std::min(at_ + n, end_)); }

    // A program clock reference: 33-bit base, 6 reserved bits, 9-bit extension (6 bytes).
    void clockReference(uint64_t& base, uint16_t& extension)
    {
        const uint8_t* b = bytes_ + at_;
        // The 33 bits are 8 + 8 + 8 + 8 and the top bit of b[4], so the first shift needs 64 bits.
        // With b[3] = 0x01, b[4] = 0x81, b[5] = 0x02 and the rest 0, the base is 3 and the
        // extension 0x102.
        base = (uint64_t(b[0]) << 25) | (uint64_t(b[1]) << 17) | (uint64_t(b[2]) << 9) | (uint64_t(b[3]) << 1)
            | (b[4] >> 7);
        extension = uint16_t(((b[4] & 0x01) << 8) | b[5]);
        at_ += 6;
    }

private:
    const uint8_t* bytes_;
    int at_;
    int end_;
};

void DecodeExtension(AdaptationReader& in, AdaptationField& af)
{
    if (!in.has(1))
        return void(af.complete = false);
    af.adaptation_field_extension_length = in.byte();
    // Too long a length is noted, yet the bytes that are there are still decoded through a reader
    // cut at the field's end.
    if (!in.has(af.adaptation_field_extension_length))
        af.complete = false;
    AdaptationReader ext = in.limited(af.adaptation_field_extension_length);
    if (!ext.has(1))
        return;
    const uint8_t flags = ext.byte();
    af.ltw_flag = flags & 0x80;
    af.piecewise_rate_flag = flags & 0x40;
    af.seamless_splice_flag = flags & 0x20;
    if (af.ltw_flag) {
        if (!ext.has(2))
            return void(af.complete = false);
        const uint8_t hi = ext.byte();
        af.ltw_valid_flag = hi & 0x80;
        af.ltw_offset = uint16_t(((hi & 0x7F) << 8) | ext.byte());
    }
    if (af.piecewise_rate_flag) {
        if (!ext.has(3))
            return void(af.complete = false);
        // Separate declarators are evaluated left to right. Calls to byte() joined by | in one
        // expression would have no fixed order and could swap the bytes.
        const uint32_t b0 = ext.byte() & 0x3F, b1 = ext.byte(), b2 = ext.byte();
        af.piecewise_rate = (b0 << 16) | (b1 << 8) | b2;
    }
    if (af.seamless_splice_flag) {
        if (!ext.has(5))
            return void(af.complete = false);
        const uint8_t b0 = ext.byte();
        af.splice_type = b0 >> 4;
        const uint64_t b1 = ext.byte(), b2 = ext.byte(), b3 = ext.byte(), b4 = ext.byte();
        // The 33 bits come in pieces of 3, 8, 7, 8 and 7; the lowest bit of b0, b2 and b4 is a
        // marker and is shifted out.
        af.DTS_next_AU = (uint64_t((b0 >> 1) & 0x07) << 30) | (b1 << 22) | ((b2 >> 1) << 15) | (b3 << 7)
            | (b4 >> 1);
    }
}

void DecodeAdaptationField(const uint8_t* bytes, int length, AdaptationField& af)
{
    af = {};
    if (length == 0)
        return;
    // The field starts after the 4 header bytes and its length byte. A length of 183 ends exactly
    // at 188; 200 is cut there and marked incomplete.
    const int end = std::min(5 + length, TsPacketSize);
    af.complete = 5 + length <= TsPacketSize;
    AdaptationReader in(bytes, 5, end);
    if (!in.has(1))
        return;
    const uint8_t flags = in.byte();
    af.discontinuity_indicator = flags & 0x80;
    af.random_access_indicator = flags & 0x40;
    af.elementary_stream_priority_indicator = flags & 0x20;
    af.PCR_flag = flags & 0x10;
    af.OPCR_flag = flags & 0x08;
    af.splicing_point_flag = flags & 0x04;
    af.transport_private_data_flag = flags & 0x02;
    af.adaptation_field_extension_flag = flags & 0x01;

    if (af.PCR_flag) {
        if (!in.has(6))
            return void(af.complete = false);
        in.clockReference(af.program_clock_reference_base, af.program_clock_reference_extension);
    }
    if (af.OPCR_flag) {
        if (!in.has(6))
            return void(af.complete = false);
        in.clockReference(af.original_program_clock_reference_base, af.original_program_clock_reference_extension);
    }
    if (af.splicing_point_flag) {
        if (!in.has(1))
            return void(af.complete = false);
        af.splice_countdown = int8_t(in.byte());
    }
    if (af.transport_private_data_flag) {
        if (!in.has(1))
            return void(af.complete = false);
        af.transport_private_data_length = in.byte();
        af.private_data_offset = uint8_t(in.at());
        if (!in.has(af.transport_private_data_length)) {
            // Keeps offset and length within the field: with end 10, data at 7 and a claimed
            // length of 5, the length becomes 3.
            af.transport_private_data_length = uint8_t(end - in.at());
            return void(af.complete = false);
        }
        in.skip(af.transport_private_data_length);
    }
    if (af.adaptation_field_extension_flag)
        DecodeExtension(in, af);
}

} // namespace

bool ParseTsPacketHeader(const uint8_t* packet, TsPacketInfo& info)
{
    // The record keeps its own copy, so payload() does not depend on the caller's buffer
    // afterwards.
    std::memcpy(info.bytes.data(), packet, TsPacketSize);
    const uint8_t* b = info.bytes.data();
    info.sync_byte = b[0];
    info.transport_error_indicator = b[1] & 0x80;
    info.payload_unit_start_indicator = b[1] & 0x40;
    info.transport_priority = b[1] & 0x20;
    info.PID = uint16_t(((b[1] & 0x1F) << 8) | b[2]);
    info.transport_scrambling_control = b[3] >> 6;
    info.adaptation_field_control = (b[3] >> 4) & 0x03;
    info.continuity_counter = b[3] & 0x0F;

    int payloadStart = 4;
    if (info.adaptation_field_control & 0x02) {
        info.adaptation_field_length = b[4];
        DecodeAdaptationField(b, info.adaptation_field_length, info.adaptation);
        payloadStart = 5 + info.adaptation_field_length;
    } else {
        // Clears what an earlier packet left in the reused record.
        info.adaptation_field_length = 0;
        info.adaptation = {};
    }
    // An adaptation field that claims the whole packet or more leaves no payload.
    payloadStart = std::min(payloadStart, TsPacketSize);
    // Fits a byte only because of the cut above: a length of 255 would give 260, which wraps to 4
    // and would pass the whole packet off as payload.
    info.payload_offset = uint8_t(payloadStart);
    const bool hasPayload = info.adaptation_field_control & 0x01;
    info.payload_count = hasPayload ? uint8_t(TsPacketSize - payloadStart) : 0;
    return info.payload_count > 0;
}

} // namespace ondrel::stream
