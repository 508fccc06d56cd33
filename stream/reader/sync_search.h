#pragma once
// The stream reader's search for packet alignment in what one read of the stream channel delivered, and
// the check of an aligned block. Pure functions.
#include "stream/analysis/ts_packet.h"

#include <cstdint>

namespace ondrel::stream {

inline constexpr uint8_t SyncByte = 0x47;
inline constexpr int TsBlockBytes = 1316; // one read block: seven packets

// The first offset b in 0..1127 where a read that delivered `delivered` bytes into `raw` (a buffer of at
// least TsBlockBytes) has a sync byte and another one a packet later; -1 when there is none. Whatever the
// count, nothing past the first TsBlockBytes bytes is looked at.
int FindSyncPair(const uint8_t* raw, int32_t delivered);

// Whether each of the seven packets of a block starts with the sync byte.
bool AllPacketsStartWithSync(const uint8_t* block);

} // namespace ondrel::stream
