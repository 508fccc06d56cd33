/*
 * Copies bytes into and out of a circular store in at most two pieces, up to its end and then from
 * index 0, without locking.
 */
#include "byte_ring.h"

#include <algorithm>
#include <cstring>

namespace ondrel::d2xx {

uint32_t ByteRing::take(uint8_t* out, uint32_t n)
{
    const uint32_t count = std::min(n, size_);
    // Also keeps a ring of capacity 0 from reaching the modulo below.
    if (count == 0)
        return 0;
    const uint32_t first = std::min(count, capacity() - head_);
    std::memcpy(out, bytes_.data() + head_, first);
    std::memcpy(out + first, bytes_.data(), count - first);
    head_ = (head_ + count) % capacity();
    size_ -= count;
    return count;
}

uint32_t ByteRing::append(const uint8_t* data, uint32_t n)
{
    n = std::min(n, room());
    if (n == 0)
        return 0;
    // With capacity 8, head_ 6 and size_ 1, tail is 7: of 3 bytes, one goes to index 7, two to 0
    // and 1.
    const uint32_t tail = (head_ + size_) % capacity();
    const uint32_t first = std::min(n, capacity() - tail);
    std::memcpy(bytes_.data() + tail, data, first);
    std::memcpy(bytes_.data(), data + first, n - first);
    size_ += n;
    return n;
}

} // namespace ondrel::d2xx
