#pragma once
// A fixed ring of bytes: what a channel has received and the program not yet read.
#include <cstdint>
#include <vector>

namespace ondrel::d2xx {

class ByteRing {
public:
    explicit ByteRing(uint32_t capacity) : bytes_(capacity) {}

    uint32_t capacity() const { return static_cast<uint32_t>(bytes_.size()); }
    uint32_t size() const { return size_; }
    uint32_t room() const { return capacity() - size_; }
    // Takes up to n of the oldest bytes; returns how many.
    uint32_t take(uint8_t* out, uint32_t n);
    // Appends up to the room there is; returns how many (callers leave room for what they append).
    uint32_t append(const uint8_t* data, uint32_t n);
    // Forgets the n newest bytes (at most all).
    void dropNewest(uint32_t n) { size_ -= n < size_ ? n : size_; }
    void clear() { head_ = size_ = 0; }

private:
    std::vector<uint8_t> bytes_;
    uint32_t head_ = 0; // index of the oldest byte
    uint32_t size_ = 0;
};

} // namespace ondrel::d2xx
