#pragma once
// The audible C/N tone: a sine of 25 Hz per tenth of a dB, built as a PCM WAVE image in memory (one
// channel, 11025 samples per second, 8 bits). Pure.
#include <cstdint>
#include <optional>
#include <vector>

namespace ondrel::frontend {

inline constexpr int ToneSampleRate = 11025;
inline constexpr int ToneDurationMs = 80;
inline constexpr int ToneAmplitude = 80;
inline constexpr int ToneHzPerTenth = 25;

// The WAVE image of a tone: "RIFF", 38 + n, "WAVE", an 18-byte "fmt " chunk (PCM, 1 channel, 11025/s,
// 11025 bytes/s, block 1, 8 bits, no extra bytes), "data", n, then n = duration x 11025 div 1000 samples
// Trunc(sin(2 pi f m / 11025) x amplitude) + 127 (kept within a byte). Nothing above 0.6 x 11025 Hz
// (6615 Hz), which the rate cannot carry.
std::optional<std::vector<uint8_t>> ToneWave(double frequencyHz, int durationMs, int amplitude);

} // namespace ondrel::frontend
