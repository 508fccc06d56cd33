/*
 * Aligns a raw read by looking for two sync bytes one packet apart, then checks a full block at
 * every packet start.
 */
#include "stream/reader/sync_search.h"

#include <algorithm>

namespace ondrel::stream {

int FindSyncPair(const uint8_t* raw, int32_t delivered)
{
    constexpr int lastPairStart = TsBlockBytes - TsPacketSize - 1; // 1127
    // Keeps the second look inside the delivered bytes: 376 give 187, so the furthest byte read is
    // raw[375]; 188 or fewer give a negative bound and the result is -1.
    const int last = std::min<int>(lastPairStart, delivered - TsPacketSize - 1);
    for (int b = 0; b <= last; ++b)
        if (raw[b] == SyncByte && raw[b + TsPacketSize] == SyncByte)
            return b;
    return -1;
}

bool AllPacketsStartWithSync(const uint8_t* block)
{
    for (int p = 0; p < TsBlockBytes; p += TsPacketSize)
        if (block[p] != SyncByte)
            return false;
    return true;
}

} // namespace ondrel::stream
