/*
 * Compacts the payload of a bulk read in place, front to back, so no second buffer is needed.
 */
#include "ftdi_packets.h"

#include <algorithm>
#include <cstring>

namespace ondrel::d2xx {

size_t stripStatusBytes(uint8_t* data, size_t length, size_t packetSize)
{
    if (packetSize <= statusBytesPerPacket)
        return 0;
    size_t kept = 0;
    for (size_t at = 0; at < length; at += packetSize) {
        const size_t packet = std::min(packetSize, length - at);
        if (packet <= statusBytesPerPacket)
            break;
        const size_t bytes = packet - statusBytesPerPacket;
        // Source and destination can overlap, hence memmove: with 512-byte packets the second
        // payload moves from offset 514 to 510.
        std::memmove(data + kept, data + at + statusBytesPerPacket, bytes);
        kept += bytes;
    }
    return kept;
}

} // namespace ondrel::d2xx
