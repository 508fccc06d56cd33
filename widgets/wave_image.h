#pragma once
// A PCM sound held in memory as a RIFF "WAVE" image: its format and where its samples lie.
#include <cstdint>
#include <span>

namespace ondrel::widgets {

// Interleaved PCM: 8-bit unsigned or 16-bit signed little-endian samples.
struct PcmFormat {
    int SampleRate = 0;
    int Channels = 0;
    int BitsPerSample = 0;
    friend bool operator==(const PcmFormat&, const PcmFormat&) = default;
};

// Reads the "fmt " and "data" chunks of image. True for PCM (format tag 1) with 1 or 2 channels of 8
// or 16 bits at 1…384000 samples per second whose data chunk lies inside the image and holds whole
// frames; samples then views the data inside image. Anything else is refused.
bool ParseWave(std::span<const uint8_t> image, PcmFormat& format, std::span<const uint8_t>& samples);

} // namespace ondrel::widgets
