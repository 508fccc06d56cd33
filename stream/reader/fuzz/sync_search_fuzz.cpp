// libFuzzer target of the stream reader's sync search: any bytes as what one read of the stream channel
// put into the read buffer, with the count the driver reported (which may exceed the buffer) from the
// input's last bytes. Checks what must hold for any read: the offset found is the first one with a sync
// byte and another a packet later, both among the bytes delivered; none found means there is none; the
// search reads nothing outside the buffer (AddressSanitizer watches the buffer's exact size); and only
// the seven packet starts decide whether a block counts as aligned.
#include "stream/reader/sync_search.h"

#include "hardware/fuzz/fuzz_support.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

using namespace ondrel::stream;

using ondrel::fuzz::Check;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    const int32_t delivered = input.ConsumeIntegralInRange<int32_t>(-1, 2 * TsBlockBytes);
    std::vector<uint8_t> buffer = input.ConsumeBytes<uint8_t>(TsBlockBytes);
    buffer.resize(TsBlockBytes, 0x00); // the read buffer is always this big; what was not delivered is old
    const std::vector<uint8_t> raw(buffer); // its own allocation of exactly the buffer's size

    const int b = FindSyncPair(raw.data(), delivered);
    const int valid = std::min<int32_t>(delivered, TsBlockBytes);
    const auto pairAt = [&raw](int at) { return raw[at] == SyncByte && raw[at + TsPacketSize] == SyncByte; };
    const int last = valid - TsPacketSize - 1;
    for (int at = 0; at <= last && (b < 0 || at < b); ++at)
        Check(!pairAt(at));
    if (b >= 0)
        Check(b + TsPacketSize < valid && pairAt(b));

    // Only the seven packet starts decide whether a block is aligned.
    std::vector<uint8_t> block(raw);
    const bool aligned = AllPacketsStartWithSync(block.data());
    for (int p = 0; p < TsBlockBytes; p += TsPacketSize)
        block[p] = SyncByte;
    Check(AllPacketsStartWithSync(block.data()));
    if (aligned)
        Check(block == raw);
    return 0;
}
