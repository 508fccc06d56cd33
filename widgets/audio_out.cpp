/*
 * Turns volume words into gains and plays sounds through one output chosen on first use. A volume
 * word is split into two levels, converted to gains, offered to the output through ApplyGains, and
 * only then stored and passed to the follower. PlayWave parses an image and hands the result to
 * the output's own Play.
 */
#include "widgets/audio_out.h"

#include "widgets/qt_audio_out.h"

#include <QAudio>
#include <QByteArray>
#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace ondrel::widgets {

double VolumeGain(uint16_t level)
{
    return double(QAudio::convertVolume(float(level / 65535.0), QAudio::LogarithmicVolumeScale,
                                        QAudio::LinearVolumeScale));
}

bool AudioOut::PlayWave(std::span<const uint8_t> image)
{
    PcmFormat format;
    std::span<const uint8_t> samples;
    // ParseWave fills format and samples before Play reads them; a failed parse skips Play.
    return ParseWave(image, format, samples) && Play(format, samples);
}

bool AudioOut::SetVolumeWord(uint32_t word)
{
    if (!TakesVolume())
        return false;
    const double left = VolumeGain(uint16_t(word & 0xFFFFu));
    const double right = VolumeGain(uint16_t(word >> 16));
    if (!ApplyGains(left, right))
        return false;
    // Stored only after the output accepted the gains, so VolumeWord() and the follower keep the
    // old volume on a refusal.
    word_ = word;
    if (follower_)
        follower_(left, right);
    return true;
}

void AudioOut::SetFollower(Follower follower)
{
    follower_ = std::move(follower);
    // An empty function removes the follower and is not called.
    if (follower_)
        follower_(VolumeGain(uint16_t(word_ & 0xFFFFu)), VolumeGain(uint16_t(word_ >> 16)));
}

std::vector<uint8_t> ScaledSamples(const PcmFormat& format, std::span<const uint8_t> samples, double gain)
{
    std::vector<uint8_t> out(samples.begin(), samples.end());
    if (format.BitsPerSample == 8) {
        // At gain 0.5, 228 is 100 above the middle and becomes 178; 28 becomes 78.
        for (uint8_t& s : out)
            s = uint8_t(std::clamp(128 + std::lround((int(s) - 128) * gain), 0L, 255L));
    } else if (format.BitsPerSample == 16) {
        // Samples are little-endian pairs; an odd last byte stays as it was. Other sample sizes
        // are returned unscaled.
        for (size_t i = 0; i + 1 < out.size(); i += 2) {
            const auto v = int16_t(uint16_t(out[i] | (out[i + 1] << 8)));
            const auto scaled = uint16_t(int16_t(std::clamp(std::lround(v * gain), -32768L, 32767L)));
            out[i] = uint8_t(scaled & 0xFF);
            out[i + 1] = uint8_t(scaled >> 8);
        }
    }
    return out;
}

bool NullAudioOut::Play(const PcmFormat& format, std::span<const uint8_t> samples)
{
    ++plays_;
    format_ = format;
    // Scaled with the gain of this moment; later volume changes leave the kept sound alone.
    played_ = ScaledSamples(format, samples, gain_);
    return true;
}

bool NullAudioOut::ApplyGains(double left, double right)
{
    gain_ = MeanGain(left, right);
    return true;
}

AudioOut& ProgramAudioOut()
{
    static const std::unique_ptr<AudioOut> out = []() -> std::unique_ptr<AudioOut> {
        if (qgetenv("ONDREL_AUDIO") == QByteArray("none"))
            return std::make_unique<NullAudioOut>();
        if (auto device = QtAudioOut::ForDefaultDevice()) {
            // The sink belongs to the sound system of the application object: it goes before that.
            qAddPostRoutine([] { static_cast<QtAudioOut&>(ProgramAudioOut()).Release(); });
            return device;
        }
        return std::make_unique<NoAudioOut>();
    }();
    return *out;
}

} // namespace ondrel::widgets
