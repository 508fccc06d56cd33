// The program's volume: the WAVE images the output plays, the volume curve, and the volume component
// over the null output (gains, the recorded tone, the follower) and over no output at all.
#include "widgets/wave_volume.h"
#include "widgets/qt_audio_out.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace ondrel::widgets;

namespace {

// Low byte first: 11025 is 0x2B11 and goes out as 0x11, 0x2B.
void put16(std::vector<uint8_t>& v, uint32_t x)
{
    v.push_back(uint8_t(x));
    v.push_back(uint8_t(x >> 8));
}

void put32(std::vector<uint8_t>& v, uint32_t x)
{
    put16(v, x & 0xFFFF);
    put16(v, x >> 16);
}

// Takes exactly four characters, so a shorter chunk name needs its space, as in "fmt ".
void putId(std::vector<uint8_t>& v, const char* id)
{
    for (int i = 0; i < 4; ++i)
        v.push_back(uint8_t(id[i]));
}

// The defaults make an image that ParseWave has to accept; a case changes only what it is about,
// so a wrong verdict points at that change.
struct WaveParts {
    uint16_t tag = 1;
    uint16_t channels = 1;
    uint32_t rate = 11025;
    uint16_t bits = 8;
    uint32_t fmtSize = 18;
    std::vector<uint8_t> samples{48, 127, 206};
    uint32_t dataSizeExtra = 0; // claimed beyond the samples
    bool fmt = true;
    bool listBeforeData = false;
};

// The tone's layout: RIFF, WAVE, an 18-byte format record, then the data chunk.
std::vector<uint8_t> wave(const WaveParts& p)
{
    std::vector<uint8_t> v;
    putId(v, "RIFF");
    put32(v, 0); // patched below
    putId(v, "WAVE");
    if (p.fmt) {
        putId(v, "fmt ");
        put32(v, p.fmtSize);
        put16(v, p.tag);
        put16(v, p.channels);
        put32(v, p.rate);
        // Bytes per second here, bytes per frame next: 16-bit stereo at 11025 gives 44100 and 4.
        put32(v, p.rate * p.channels * p.bits / 8);
        put16(v, uint16_t(p.channels * p.bits / 8));
        put16(v, p.bits);
        // The six fields above take 16 bytes; the default 18 adds two zeros. A size of 14 is only
        // claimed, since all 16 bytes are still written.
        for (uint32_t i = 16; i < p.fmtSize; ++i)
            v.push_back(0);
    }
    if (p.listBeforeData) {
        putId(v, "LIST");
        // The size says 3 though four bytes follow, so a reader has to step over the padding byte
        // to find the data chunk.
        put32(v, 3);
        v.insert(v.end(), {'a', 'b', 'c', 0}); // odd size, padded
    }
    putId(v, "data");
    // An extra of 1 claims 4 bytes where 3 follow. An extra of 0xFFFFFFF0 claims 0xFFFFFFF3; added
    // in 32 bits to the samples' offset of 46, that wraps to 33, which would seem to lie inside
    // the 49-byte image.
    put32(v, uint32_t(p.samples.size()) + p.dataSizeExtra);
    v.insert(v.end(), p.samples.begin(), p.samples.end());
    // The RIFF size leaves out the eight bytes of its own id and size, so the 49-byte default
    // image says 41.
    const uint32_t riff = uint32_t(v.size() - 8);
    for (int i = 0; i < 4; ++i)
        v[size_t(4 + i)] = uint8_t(riff >> (8 * i));
    return v;
}

} // namespace

TEST(WaveImage, AcceptsPcmImagesAndRefusesTheRest)
{
    struct Case {
        const char* name;
        std::function<void(WaveParts&)> change;
        bool ok;
    };
    // A frame is 4 bytes here; the last case reuses this and leaves 3 of them.
    auto stereo16 = [](WaveParts& p) {
        p.channels = 2;
        p.bits = 16;
        p.samples = {1, 2, 3, 4};
    };
    const Case cases[] = {
        {"the tone's image", [](WaveParts&) {}, true},
        {"16-bit stereo", stereo16, true},
        {"other chunks before the data", [](WaveParts& p) { p.listBeforeData = true; }, true},
        {"16-byte format record", [](WaveParts& p) { p.fmtSize = 16; }, true},
        {"not PCM", [](WaveParts& p) { p.tag = 3; }, false},
        {"12 bits", [](WaveParts& p) { p.bits = 12; }, false},
        {"three channels", [](WaveParts& p) { p.channels = 3; }, false},
        {"no rate", [](WaveParts& p) { p.rate = 0; }, false},
        {"short format record", [](WaveParts& p) { p.fmtSize = 14; }, false},
        {"no format", [](WaveParts& p) { p.fmt = false; }, false},
        {"data beyond the image", [](WaveParts& p) { p.dataSizeExtra = 1; }, false},
        {"data size near 4 GiB", [](WaveParts& p) { p.dataSizeExtra = 0xFFFFFFF0u; }, false},
        {"part of a frame",
         [&](WaveParts& p) {
             stereo16(p);
             p.samples = {1, 2, 3};
         },
         false},
    };
    for (const Case& c : cases) {
        WaveParts parts;
        c.change(parts);
        const std::vector<uint8_t> image = wave(parts);
        PcmFormat format;
        std::span<const uint8_t> samples;
        ASSERT_EQ(ParseWave(image, format, samples), c.ok) << c.name;
        if (c.ok) {
            EXPECT_EQ(format, (PcmFormat{int(parts.rate), parts.channels, parts.bits})) << c.name;
            // The four-iterator form compares lengths too, so a span with a byte too many fails.
            EXPECT_TRUE(std::equal(samples.begin(), samples.end(), parts.samples.begin(), parts.samples.end()))
                << c.name;
        }
    }
    // Cut anywhere, the tone's image is refused, never read past its end.
    const std::vector<uint8_t> whole = wave(WaveParts{});
    // n runs from 0, an empty image, to 48, where the data chunk claims 3 bytes and 2 are left.
    for (size_t n = 0; n < whole.size(); ++n) {
        std::vector<uint8_t> cut(whole.begin(), whole.begin() + std::ptrdiff_t(n));
        PcmFormat format;
        std::span<const uint8_t> samples;
        EXPECT_FALSE(ParseWave(cut, format, samples)) << n;
    }
}

TEST(WaveVolume, LevelsAreReadAsLoudness)
{
    EXPECT_EQ(VolumeGain(0), 0.0);
    EXPECT_EQ(VolumeGain(65535), 1.0);
    // Half the level: −ln(1 − ½) / ln(100) of the amplitude.
    EXPECT_NEAR(VolumeGain(32768), std::log(2.0) / std::log(100.0), 1e-4);
    // Starting at −1 lets the gain of 0 pass. The step of 257 divides 65535, so both ends are
    // visited.
    double previous = -1;
    for (int level = 0; level <= 65535; level += 257) {
        const double gain = VolumeGain(uint16_t(level));
        EXPECT_GE(gain, previous) << level;
        // The logarithm reaches 1 at 99% of the level and would be about 1.05 at level 253 × 257,
        // so this bound checks the cap.
        EXPECT_LE(gain, 1.0);
        previous = gain;
    }
}

TEST(WaveVolume, NullOutputTakesTheWordAndPlaysTheToneAtItsGain)
{
    NullAudioOut out;
    std::vector<std::pair<double, double>> followed;
    out.SetFollower([&](double left, double right) { followed.emplace_back(left, right); });
    ASSERT_EQ(followed.size(), 1u) << "the follower starts with the gains in force";
    EXPECT_EQ(followed.back(), std::make_pair(1.0, 1.0));

    TzcWaveVolume volume(nullptr, &out);
    EXPECT_TRUE(volume.IsSupported());
    EXPECT_EQ(volume.LeftVolume(), 65535);
    EXPECT_EQ(volume.RightVolume(), 65535);

    volume.SetLeftVolume(65535);
    volume.SetRightVolume(0);
    ASSERT_TRUE(volume.SetData());
    // Left fills the low 16 bits of the word and right the high ones.
    EXPECT_EQ(out.VolumeWord(), 0x0000FFFFu);
    EXPECT_EQ(followed.back(), std::make_pair(1.0, 0.0)) << "the programme sound: left full, right silent";
    EXPECT_DOUBLE_EQ(out.Gain(), 0.5) << "the mono tone: the mean";

    volume.SetLeftVolume(32768);
    volume.SetRightVolume(32768);
    ASSERT_TRUE(volume.SetData());
    const double gain = VolumeGain(32768);
    EXPECT_DOUBLE_EQ(out.Gain(), gain);
    EXPECT_EQ(followed.back(), std::make_pair(gain, gain));

    ASSERT_TRUE(out.PlayWave(wave(WaveParts{})));
    EXPECT_EQ(out.PlayCount(), 1);
    EXPECT_EQ(out.PlayedFormat(), (PcmFormat{11025, 1, 8}));
    // Eight-bit samples are unsigned with silence at 128, so the distance from 128 is scaled. At a
    // gain near 0.1505, 48 lies 80 below and becomes 128 − 12 = 116, 127 becomes 128, and 206 lies
    // 78 above and becomes 128 + 12 = 140.
    const std::vector<uint8_t> expected{uint8_t(128 + std::lround((48 - 128) * gain)),
                                        uint8_t(128 + std::lround((127 - 128) * gain)),
                                        uint8_t(128 + std::lround((206 - 128) * gain))};
    EXPECT_EQ(out.Played(), expected);
    EXPECT_EQ(out.Played()[0], 116);
    EXPECT_EQ(out.Played()[2], 140);

    // A second component reads the volume in force.
    TzcWaveVolume other(nullptr, &out);
    // Nothing was set on this component, so 32768 can only come from the output.
    EXPECT_EQ(other.LeftVolume(), 32768);
    EXPECT_EQ(other.RightVolume(), 32768);

    EXPECT_FALSE(out.PlayWave(std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(out.PlayCount(), 1);
}

TEST(WaveVolume, SixteenBitSamplesScaleAboutZeroAndClip)
{
    const PcmFormat format{8000, 1, 16};
    const std::vector<uint8_t> samples{0x00, 0x80, 0xFF, 0x7F, 0x10, 0x00}; // −32768, 32767, 16
    // Samples are signed, low byte first: −32768 halves to −16384 (0xC000), 32767 to 16383.5,
    // rounded to 16384 (0x4000), and 16 to 8.
    EXPECT_EQ(ScaledSamples(format, samples, 0.5), (std::vector<uint8_t>{0x00, 0xC0, 0x00, 0x40, 0x08, 0x00}));
    EXPECT_EQ(ScaledSamples(format, samples, 1.0), samples);
    EXPECT_EQ(ScaledSamples(format, samples, 0.0), std::vector<uint8_t>(6, 0));
}

TEST(WaveVolume, WithoutAnOutputTheVolumeIsZeroAndNothingIsWritten)
{
    NoAudioOut none;
    int followed = 0;
    none.SetFollower([&](double, double) { ++followed; });
    TzcWaveVolume volume(nullptr, &none);
    EXPECT_FALSE(volume.IsSupported());
    // The word checked below would read as 65535 a side, so these zeros do not come from it.
    EXPECT_EQ(volume.LeftVolume(), 0);
    EXPECT_EQ(volume.RightVolume(), 0);
    volume.SetLeftVolume(1000);
    volume.SetRightVolume(2000);
    EXPECT_FALSE(volume.SetData());
    EXPECT_EQ(none.VolumeWord(), 0xFFFFFFFFu) << "nothing written";
    EXPECT_EQ(followed, 1) << "only the first call, when it was set";
    EXPECT_FALSE(none.PlayWave(wave(WaveParts{})));
}

TEST(WaveVolume, DeviceOutputWithoutADeviceTakesNoVolume)
{
    // A default QAudioDevice is a null device. The braces keep this line from being parsed as a
    // function declaration.
    QtAudioOut out{QAudioDevice()};
    EXPECT_FALSE(out.TakesVolume());
    EXPECT_FALSE(out.SetVolumeWord(0x12345678u));
    EXPECT_EQ(out.VolumeWord(), 0xFFFFFFFFu);
    EXPECT_FALSE(out.PlayWave(wave(WaveParts{})));
    out.Release();
}
