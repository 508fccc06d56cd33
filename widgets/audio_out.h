#pragma once
// The program's own sound output and volume. The volume is a 32-bit word as the wave-out volume has it
// (left in the low 16 bits, right in the high 16 bits, 0 silent … 65535 full) and applies only to the
// sounds this program makes: the output's own sounds (the C/N tone) and a follower (the programme sound
// of the playback graph). The system's mixer is never touched.
//
// The output has one gain for all its channels, the mean of the left and right gains (its sounds are
// mono); the follower gets the left and right gains apart. Main thread only.
#include "widgets/wave_image.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace ondrel::widgets {

// The amplitude factor of a volume level: levels are read as perceived loudness, as the system's
// wave volume reads them (half the level sounds half as loud), so 0 gives 0, 65535 gives 1 and 32768
// about 0.15.
double VolumeGain(uint16_t level);

class AudioOut {
public:
    using Follower = std::function<void(double left, double right)>;

    virtual ~AudioOut() = default;

    // Whether there is an output that takes a volume.
    virtual bool TakesVolume() const = 0;
    // Starts playing the samples and returns at once; false when they cannot be played.
    virtual bool Play(const PcmFormat& format, std::span<const uint8_t> samples) = 0;
    // Plays a PCM WAVE image held in memory; false when the image is not one (wave_image.h).
    bool PlayWave(std::span<const uint8_t> image);

    // Full on both sides until written.
    uint32_t VolumeWord() const { return word_; }
    // Applies the word to the output and the follower. False, with nothing written, when the output
    // takes no volume or refuses it.
    bool SetVolumeWord(uint32_t word);
    // Called now with the gains in force and again at every change.
    void SetFollower(Follower follower);

protected:
    // Applies the gains to the output's own sound.
    virtual bool ApplyGains(double left, double right) = 0;

    // The output's gain for a pair of gains.
    static double MeanGain(double left, double right) { return (left + right) / 2.0; }

private:
    uint32_t word_ = 0xFFFFFFFFu;
    Follower follower_;
};

// No sound device: takes no volume and plays nothing.
class NoAudioOut final : public AudioOut {
public:
    bool TakesVolume() const override { return false; }
    bool Play(const PcmFormat&, std::span<const uint8_t>) override { return false; }

protected:
    bool ApplyGains(double, double) override { return false; }
};

// The output of test runs (ONDREL_AUDIO=none): takes a volume and keeps what it would have played, with
// its gain applied.
class NullAudioOut final : public AudioOut {
public:
    bool TakesVolume() const override { return true; }
    bool Play(const PcmFormat& format, std::span<const uint8_t> samples) override;

    // The output's gain in force.
    double Gain() const { return gain_; }
    int PlayCount() const { return plays_; }
    // The last sound played, as it would have sounded.
    const PcmFormat& PlayedFormat() const { return format_; }
    const std::vector<uint8_t>& Played() const { return played_; }

protected:
    bool ApplyGains(double left, double right) override;

private:
    double gain_ = 1.0;
    int plays_ = 0;
    PcmFormat format_;
    std::vector<uint8_t> played_;
};

// The samples scaled by gain: 8-bit samples about their middle 128, 16-bit samples about 0.
std::vector<uint8_t> ScaledSamples(const PcmFormat& format, std::span<const uint8_t> samples, double gain);

// The program's output, made on first use: the null output when ONDREL_AUDIO is "none", otherwise the
// system's default sound device, or no output when there is none.
AudioOut& ProgramAudioOut();

} // namespace ondrel::widgets
