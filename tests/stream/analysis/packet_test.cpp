// The CRC of sections and the decoding of packet headers and adaptation fields.
#include "section_writer.h"
#include "stream/analysis/crc32_mpeg.h"
#include "stream/analysis/ts_packet.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace ondrel::stream;

// Checks the CRC three ways: over a whole buffer, one byte at a time, and over a section that
// already ends in its own CRC.
TEST(Crc32Mpeg, CheckValueAndSectionResidue)
{
    const char* text = "123456789";
    EXPECT_EQ(Crc32Mpeg(reinterpret_cast<const uint8_t*>(text), 9), 0x0376E6E7u);

    // Crc32MpegStep only advances the register, so the caller supplies the all-ones start value.
    // There is no final inversion: the register after the ninth byte is already the result.
    uint32_t stepped = 0xFFFFFFFFu;
    for (int i = 0; i < 9; ++i)
        stepped = Crc32MpegStep(stepped, uint8_t(text[i]));
    EXPECT_EQ(stepped, 0x0376E6E7u);

    // A CRC appended most significant byte first brings the register to 0, so a receiver can test
    // a section without picking its CRC field out. One changed bit leaves a remainder other than
    // 0.
    const test::Bytes pat = test::Pat({{1, 0x100}});
    EXPECT_EQ(Crc32Mpeg(pat.data(), pat.size()), 0u);
    const test::Bytes bad = test::Corrupt(pat);
    EXPECT_NE(Crc32Mpeg(bad.data(), bad.size()), 0u);
}

namespace {

// One header to decode and the payload position it must give. The offset counts from the start of
// the packet, not from the end of the header.
struct HeaderCase {
    const char* name;
    uint8_t byte1, byte2, byte3, byte4; // bytes 1..4 of the packet (byte 4: adaptation_field_length)
    bool payload;
    int payloadOffset;
    int payloadCount;
};

} // namespace

TEST(ParseTsPacketHeader, PayloadPosition)
{
    // With an adaptation field the payload starts at 5 + adaptation_field_length: a length of 10
    // gives offset 15 and 188 - 15 = 173 bytes. A length of 183 reaches 188 and leaves nothing, so
    // the result is false although the control bits announce a payload. A length of 255 is held at
    // 188 as well.
    const HeaderCase cases[] = {
        {"payload only", 0x40, 0x00, 0x10, 0x00, true, 4, 184},
        {"adaptation only", 0x00, 0x00, 0x20, 183, false, 188, 0},
        {"adaptation and payload", 0x00, 0x00, 0x30, 10, true, 15, 173},
        {"adaptation leaving one byte", 0x00, 0x00, 0x30, 182, true, 187, 1},
        {"adaptation filling the packet", 0x00, 0x00, 0x30, 183, false, 188, 0},
        {"adaptation longer than the packet", 0x00, 0x00, 0x30, 255, false, 188, 0},
        {"empty adaptation field", 0x00, 0x00, 0x30, 0, true, 5, 183},
        {"reserved adaptation_field_control", 0x00, 0x00, 0x00, 0x00, false, 4, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::Packet p;
        p.fill(0xAA);
        p[0] = 0x47;
        p[1] = c.byte1;
        p[2] = c.byte2;
        p[3] = c.byte3;
        p[4] = c.byte4;
        // The 0xAA fill, read as a flags byte, would announce an OPCR and private data. With a
        // length of 0 there is no flags byte, and this is the first payload byte.
        if (c.byte3 & 0x20)
            p[5] = 0x00; // no optional fields
        TsPacketInfo info;
        EXPECT_EQ(ParseTsPacketHeader(p.data(), info), c.payload);
        EXPECT_EQ(info.payload_offset, c.payloadOffset);
        EXPECT_EQ(info.payload_count, c.payloadCount);
        EXPECT_LE(info.payload_offset + info.payload_count, TsPacketSize);
    }
}

TEST(ParseTsPacketHeader, HeaderFieldsEvenWithErrors)
{
    // Wrong sync byte and the transport error indicator do not stop the decoding.
    test::Packet p = test::TsPacket(0x1ABC, true, {0x00}, 0x0D);
    // These flags share bytes with other fields: 0x80 and 0x20 sit above the five high PID bits,
    // 0xC0 above the adaptation control and the counter. The PID must still read 0x1ABC and the
    // counter 0x0D.
    p[0] = 0x00;
    p[1] |= 0x80 | 0x20;
    p[3] |= 0xC0;
    TsPacketInfo info;
    EXPECT_TRUE(ParseTsPacketHeader(p.data(), info));
    EXPECT_EQ(info.sync_byte, 0x00);
    EXPECT_TRUE(info.transport_error_indicator);
    EXPECT_TRUE(info.payload_unit_start_indicator);
    EXPECT_TRUE(info.transport_priority);
    EXPECT_EQ(info.PID, 0x1ABC);
    EXPECT_EQ(info.transport_scrambling_control, 3);
    EXPECT_EQ(info.adaptation_field_control, 1);
    EXPECT_EQ(info.continuity_counter, 0x0D);
}

TEST(ParseTsPacketHeader, AdaptationFieldFields)
{
    test::Packet p;
    p.fill(0xFF);
    // The length adds up as flags 1, PCR 6, OPCR 6, splice 1, private data 1 + 2 and extension 1 +
    // 4, together 22. The payload therefore starts at 5 + 22 = 27.
    const uint8_t head[] = {0x47, 0x01, 0x00, 0x30,
                            // length 22: flags (PCR, OPCR, splice, private data, extension)
                            22, 0x1F,
                            // PCR base 0x1_2345_6789 >> 1 ... extension 0x155
                            0x91, 0xA2, 0xB3, 0xC4, 0xFF, 0x55,
                            // OPCR 0
                            0x00, 0x00, 0x00, 0x00, 0x7E, 0x00,
                            // splice countdown -3
                            0xFD,
                            // private data, 2 bytes
                            0x02, 0xAB, 0xCD,
                            // extension of 4 bytes: piecewise rate 0x123456 & 0x3FFFFF
                            0x04, 0x40, 0x12, 0x34, 0x56};
    std::memcpy(p.data(), head, sizeof head);
    TsPacketInfo info;
    ASSERT_TRUE(ParseTsPacketHeader(p.data(), info));
    const AdaptationField& af = info.adaptation;
    EXPECT_TRUE(af.complete);
    EXPECT_TRUE(af.PCR_flag);
    // The base has 33 bits: four whole bytes and the top bit of 0xFF. Six reserved bits follow,
    // and the last bit of 0xFF with 0x55 forms the nine-bit extension 0x155.
    EXPECT_EQ(af.program_clock_reference_base, (0x91A2B3C4ull << 1) | 1);
    EXPECT_EQ(af.program_clock_reference_extension, 0x155);
    EXPECT_EQ(af.original_program_clock_reference_base, 0u);
    EXPECT_EQ(af.splice_countdown, -3);
    EXPECT_EQ(af.transport_private_data_length, 2);
    // The offset is an index into the whole packet, here 20, not into the adaptation field.
    EXPECT_EQ(info.bytes[af.private_data_offset], 0xAB);
    EXPECT_TRUE(af.piecewise_rate_flag);
    EXPECT_EQ(af.piecewise_rate, 0x123456u);
    EXPECT_EQ(info.payload_offset, 27);
}

TEST(ParseTsPacketHeader, AdaptationFieldsThatOverrunStopInside)
{
    // Each claims more than its adaptation field holds; nothing is read past it.
    const std::vector<std::vector<uint8_t>> fields = {
        {3, 0x10, 0x12, 0x34},             // PCR needs 6 bytes
        {2, 0x02, 200},                    // private data of 200 bytes
        {3, 0x01, 100, 0x80},              // extension of 100 bytes
        {4, 0x01, 3, 0x20, 0x00},          // seamless splice needs 5 bytes
    };
    for (const auto& field : fields) {
        test::Packet p;
        p.fill(0x00);
        p[0] = 0x47;
        p[3] = 0x30;
        std::memcpy(p.data() + 4, field.data(), field.size());
        TsPacketInfo info;
        EXPECT_TRUE(ParseTsPacketHeader(p.data(), info));
        EXPECT_FALSE(info.adaptation.complete) << int(field[1]);
        // The payload position depends on the length byte alone, so an unfinished field does not
        // move it: a length of 3 still gives 8.
        EXPECT_EQ(info.payload_offset, 5 + field[0]);
        // In the private data case the field ends at offset 7, so the claimed 200 bytes can't be
        // reported as they stand.
        if (info.adaptation.transport_private_data_flag) {
            EXPECT_LE(info.adaptation.private_data_offset + info.adaptation.transport_private_data_length,
                      info.payload_offset);
        }
    }
}
