#pragma once
// Gathers one section from the payloads of the packets of its PID. The buffer grows with the section,
// up to the largest legal section, and is kept between sections.
#include <cstdint>
#include <vector>

namespace ondrel::stream {

class SectionGatherer {
public:
    bool gathering() const { return gathering_; }
    int size() const { return int(bytes_.size()); }
    const uint8_t* data() const { return bytes_.data(); }

    // Starts a new section with an empty buffer.
    void Start();
    // Ends the gathering; the bytes stay for inspection until the next start.
    void Stop() { gathering_ = false; }
    // Empties the buffer and ends the gathering.
    void Clear();
    // Gives the buffer's memory back.
    void Release();

    // Appends up to `count` bytes while gathering; bytes beyond the largest section are dropped.
    void Append(const uint8_t* bytes, int count);

    // Once the buffer holds the whole section that its section_length announces, the gathering stops
    // and the result is the section's size (3 + section_length) when its CRC passes, 0 when it fails.
    // 0 while more bytes are needed. A section_length that no legal section has (1022 or more) stops the
    // gathering at once.
    int CompleteSection();

private:
    std::vector<uint8_t> bytes_;
    bool gathering_ = false;
};

} // namespace ondrel::stream
