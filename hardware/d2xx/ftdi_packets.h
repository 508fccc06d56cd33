#pragma once
// The FT2232H hands what it received to the host in USB packets that each begin with two modem-status
// bytes (on a high-speed bus a packet is 512 bytes: 2 status bytes and up to 510 bytes of data). A
// packet with nothing to deliver is the two status bytes alone; one shorter than the packet size ends
// a bulk read.
#include <cstddef>
#include <cstdint>

namespace ondrel::d2xx {

inline constexpr size_t statusBytesPerPacket = 2;

// Data bytes that `packets` whole packets of `packetSize` bytes can carry.
constexpr size_t payloadOfPackets(size_t packets, size_t packetSize)
{
    return packetSize > statusBytesPerPacket ? packets * (packetSize - statusBytesPerPacket) : 0;
}

// Removes the status bytes that begin each packet of the `length` bytes a bulk read brought into `data`
// (packets of `packetSize` bytes, the last one possibly shorter), moving the data bytes together at the
// start of `data`. Returns how many data bytes there are.
size_t stripStatusBytes(uint8_t* data, size_t length, size_t packetSize);

} // namespace ondrel::d2xx
