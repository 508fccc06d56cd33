#pragma once
// Where bytes of a stream were lost before the program could read them: each loss is kept as the
// count of bytes kept before it (counted from when the receive ring was last emptied) and how many
// were lost there. Reads stop at a loss, and the read after it says how many bytes it took (StreamGap).
// Losses with nothing kept between them are one. Not thread-safe: its owner's lock guards it.
#include "library.h"

#include <cstdint>
#include <deque>

namespace ondrel::d2xx {

class StreamGaps {
public:
    // Losses kept apart; past that many the newest absorbs what follows it (see add).
    static constexpr size_t mostGaps = 1024;

    // `bytes` were lost after the first `at` bytes kept (`at` never goes back). Returns how many of the
    // newest kept bytes the owner must drop as well: with mostGaps losses waiting, a new one is joined
    // to the newest, and the bytes kept between them are counted with it.
    uint64_t add(uint64_t at, uint64_t bytes, bool estimated);
    // How many bytes from kept byte `taken` on a read may take before it reaches a loss.
    uint64_t before(uint64_t taken) const;
    // When a loss lies at kept byte `taken`: removes it and says how many bytes were lost there.
    bool take(uint64_t taken, StreamGap& gap);
    void clear() { gaps_.clear(); }
    bool empty() const { return gaps_.empty(); }

private:
    struct Gap {
        uint64_t at = 0;
        StreamGap lost;
    };
    std::deque<Gap> gaps_;
};

} // namespace ondrel::d2xx
