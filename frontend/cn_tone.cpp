/*
 * Builds a playable WAVE image by appending bytes strictly in file order, so the order of the
 * calls is the file layout. The sample count is fixed first because both size fields are written
 * before any sample exists.
 */
#include "frontend/cn_tone.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ondrel::frontend {

namespace {

void Text(std::vector<uint8_t>& out, const char (&tag)[5]) { out.insert(out.end(), tag, tag + 4); }

void U16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

// Low half first, as WAVE numbers are little-endian.
void U32(std::vector<uint8_t>& out, uint32_t v)
{
    U16(out, v & 0xFFFF);
    U16(out, v >> 16);
}

} // namespace

std::optional<std::vector<uint8_t>> ToneWave(double frequencyHz, int durationMs, int amplitude)
{
    if (frequencyHz > 0.6 * ToneSampleRate)
        return std::nullopt;
    // Whole samples only: 80 ms gives 80 x 11025 / 1000 = 882. A negative duration gives a header
    // without samples.
    const uint32_t n = static_cast<uint32_t>(std::max(durationMs, 0)) * ToneSampleRate / 1000;
    std::vector<uint8_t> image;
    image.reserve(46 + n);
    Text(image, "RIFF");
    // The size counts what follows this field: the 46 header bytes less the first 8, plus the
    // samples.
    U32(image, 38 + n);
    Text(image, "WAVE");
    Text(image, "fmt ");
    U32(image, 18);
    U16(image, 1);              // PCM
    U16(image, 1);              // channels
    U32(image, ToneSampleRate); // samples per second
    U32(image, ToneSampleRate); // bytes per second: block align x rate
    U16(image, 1);              // block align: channels x bits / 8
    U16(image, 8);              // bits per sample
    U16(image, 0);              // extra format bytes
    Text(image, "data");
    U32(image, n);
    for (uint32_t m = 0; m < n; ++m) {
        const double s = std::trunc(std::sin(2 * std::numbers::pi * frequencyHz * m / ToneSampleRate) * amplitude);
        // 8-bit PCM is unsigned, so the sine is centred on 127: amplitude 80 spans 47 to 207. The
        // clamp matters from larger amplitudes on.
        image.push_back(static_cast<uint8_t>(std::clamp(s + 127, 0.0, 255.0)));
    }
    return image;
}

} // namespace ondrel::frontend
