/*
 * Checks that stripStatusBytes() removes the status bytes at the head of each packet in a received
 * buffer and closes the gaps. Packets() builds both the raw bytes and the data that should remain.
 */
#include "hardware/d2xx/ftdi_packets.h"

#include <gtest/gtest.h>

#include <vector>

using namespace ondrel::d2xx;

namespace {

// `sizes` packets of the given lengths (status bytes included), data bytes numbered from 0.
std::vector<uint8_t> Packets(std::initializer_list<size_t> sizes, std::vector<uint8_t>& expected)
{
    std::vector<uint8_t> bytes;
    uint8_t next = 0;
    for (size_t size : sizes) {
        for (size_t i = 0; i < size; ++i) {
            if (i < statusBytesPerPacket) {
                // These values also occur among the numbered data bytes, so stripping has to go by
                // position, not by value.
                bytes.push_back(i == 0 ? 0x32 : 0x60);
            } else {
                bytes.push_back(next);
                expected.push_back(next++);
            }
        }
    }
    return bytes;
}

} // namespace

TEST(FtdiPackets, StatusBytesOfEveryPacketAreRemoved)
{
    struct Case {
        const char* name;
        std::initializer_list<size_t> packets;
        size_t packetSize;
    };
    const Case cases[] = {
        {"nothing", {}, 512},
        {"status bytes only", {2}, 512},
        {"one short packet", {9}, 512},
        {"one full packet", {512}, 512},
        {"full packets and a short one", {512, 512, 100}, 512},
        {"full packets then status bytes only", {512, 2}, 512},
        {"full-speed packets", {64, 64, 64, 3}, 64},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> expected;
        std::vector<uint8_t> bytes = Packets(c.packets, expected);
        // Works in place: the first n bytes of the buffer are the data, and what follows them is
        // left out of the comparison.
        const size_t n = stripStatusBytes(bytes.data(), bytes.size(), c.packetSize);
        EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(n)), expected) << c.name;
    }
    // 3 packets of 512 bytes less 2 status bytes each: 3 * 510 = 1530.
    EXPECT_EQ(payloadOfPackets(3, 512), 1530u);
}
