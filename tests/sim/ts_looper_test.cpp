// The clip looper of the simulated carrier: each pass continues the one before (continuity counters,
// PCR, PTS and DTS), the packets leave when their clock says, null packets fill the rate, and a clip it
// cannot pace is refused with the reason.
#include "ts_packets.h"

#include "sim/default_clip.h"
#include "sim/ts_generator.h"
#include "sim/ts_looper.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>

namespace ondrel::testing {
namespace {

constexpr uint64_t wrap33 = uint64_t{1} << 33;
constexpr double defaultRate = 363'016.6; // the default carrier: 250,000 S/s, QPSK 3/4, long frames, pilots

std::vector<uint8_t> clip()
{
    const auto c = sim::DefaultClip();
    return {c.begin(), c.end()};
}

std::vector<uint8_t> play(sim::TsLooper& looper, double seconds, double rate)
{
    std::vector<uint8_t> out(static_cast<size_t>(seconds * rate / 8) / 188 * 188);
    looper.read(out.data(), out.size());
    return out;
}

// The distance a 33-bit clock moved, taken forward.
int64_t forward(uint64_t from, uint64_t to) { return static_cast<int64_t>((to - from) & (wrap33 - 1)); }

TEST(SimTsLooper, CountersCarryOnAndClocksRiseOverThreeSeams)
{
    std::string error;
    auto looper = sim::TsLooper::create(clip(), defaultRate, error);
    ASSERT_TRUE(looper) << error;
    const double loopSeconds = looper->loopTicks() / 90000.0;
    EXPECT_NEAR(loopSeconds, 6.0, 0.1);
    const auto packets = ParsePackets(play(*looper, 3.5 * loopSeconds, defaultRate));

    std::map<uint16_t, uint8_t> lastCc;
    std::map<uint16_t, uint64_t> lastStamp;
    std::optional<uint64_t> firstPcr, lastPcr;
    int ccBreaks = 0, stampsBack = 0, pcrBack = 0, pcrJumps = 0, nulls = 0;
    for (const auto& p : packets) {
        if (p.pid == 0x1FFF) {
            ++nulls;
            continue;
        }
        if (p.payload) {
            if (lastCc.count(p.pid) && p.cc != ((lastCc[p.pid] + 1) & 0x0F))
                ++ccBreaks;
            lastCc[p.pid] = p.cc;
        }
        if (p.pcrBase) {
            if (lastPcr) {
                const int64_t step = forward(*lastPcr, *p.pcrBase);
                pcrBack += step > static_cast<int64_t>(wrap33 / 2);
                pcrJumps += step > 90000 / 4; // a PCR at least every 100 ms, seams included
            }
            if (!firstPcr)
                firstPcr = p.pcrBase;
            lastPcr = p.pcrBase;
        }
        // Decoding order: the DTS where there is one, else the PTS.
        if (const auto stamp = p.dts ? p.dts : p.pts) {
            if (lastStamp.count(p.pid))
                stampsBack += forward(lastStamp[p.pid], *stamp) > static_cast<int64_t>(wrap33 / 2);
            lastStamp[p.pid] = *stamp;
        }
    }
    EXPECT_EQ(ccBreaks, 0);
    EXPECT_EQ(pcrBack, 0);
    EXPECT_EQ(pcrJumps, 0);
    EXPECT_EQ(stampsBack, 0);
    ASSERT_TRUE(firstPcr && lastPcr);
    EXPECT_GT(forward(*firstPcr, *lastPcr), static_cast<int64_t>(3 * looper->loopTicks())) << "three seams passed";
    // The clip takes about 190 of the carrier's 363 kbit/s; null packets fill the rest.
    EXPECT_NEAR(static_cast<double>(nulls) / static_cast<double>(packets.size()), 1 - 190.0 / 363.0, 0.05);
}

TEST(SimTsLooper, PacketsLeaveWhenTheirProgrammeClockSays)
{
    std::string error;
    auto looper = sim::TsLooper::create(clip(), defaultRate, error);
    ASSERT_TRUE(looper) << error;
    const auto bytes = play(*looper, 20, defaultRate);
    std::optional<uint64_t> first;
    std::optional<double> offset; // PCR time less arrival time, at the first PCR
    double worst = 0;
    for (size_t i = 0; i + 188 <= bytes.size(); i += 188) {
        const auto p = ParsePacket(bytes.data() + i);
        if (!p.pcrBase)
            continue;
        if (!first)
            first = p.pcrBase;
        const double pcrSeconds = forward(*first, *p.pcrBase) / 90000.0;
        const double arrival = static_cast<double>(i) * 8 / defaultRate;
        if (!offset)
            offset = pcrSeconds - arrival;
        worst = std::max(worst, std::abs(pcrSeconds - arrival - *offset));
    }
    EXPECT_LT(worst, 0.15) << "the clip's bursts are spread at the carrier's rate";
}

// A packet of PID 0x100 with a PCR and the start of a video PES packet with a PTS and a DTS.
std::array<uint8_t, 188> timedPacket(uint8_t cc, uint64_t pcr, uint64_t pts, uint64_t dts)
{
    std::array<uint8_t, 188> p{};
    p.fill(0xFF);
    p[0] = 0x47;
    p[1] = 0x41;
    p[2] = 0x00;
    p[3] = static_cast<uint8_t>(0x30 | cc);
    p[4] = 7;
    p[5] = 0x10;
    p[6] = static_cast<uint8_t>(pcr >> 25);
    p[7] = static_cast<uint8_t>(pcr >> 17);
    p[8] = static_cast<uint8_t>(pcr >> 9);
    p[9] = static_cast<uint8_t>(pcr >> 1);
    p[10] = static_cast<uint8_t>(((pcr & 1) << 7) | 0x7E);
    p[11] = 0;
    uint8_t* s = p.data() + 12;
    const uint8_t header[] = {0, 0, 1, 0xE0, 0, 0, 0x80, 0xC0, 10};
    std::copy(std::begin(header), std::end(header), s);
    auto stamp = [](uint8_t* b, uint8_t prefix, uint64_t v) {
        b[0] = static_cast<uint8_t>(prefix << 4 | ((v >> 29) & 0x0E) | 1);
        b[1] = static_cast<uint8_t>(v >> 22);
        b[2] = static_cast<uint8_t>(((v >> 14) & 0xFE) | 1);
        b[3] = static_cast<uint8_t>(v >> 7);
        b[4] = static_cast<uint8_t>(((v << 1) & 0xFE) | 1);
    };
    stamp(s + 9, 3, pts);
    stamp(s + 14, 1, dts);
    return p;
}

TEST(SimTsLooper, ClocksMoveOnByTheClipLengthAndWrapAt33Bits)
{
    // Two frames 40 ms apart, 0.5 s before the clocks wrap; the PCRs 100 ms apart.
    const uint64_t pcr = wrap33 - 45000, pts = wrap33 - 20000, dts = wrap33 - 30000;
    std::vector<uint8_t> c;
    for (const auto& p : {timedPacket(0, pcr, pts, dts), timedPacket(1, pcr + 9000, pts + 3600, dts + 3600)})
        c.insert(c.end(), p.begin(), p.end());
    std::string error;
    auto looper = sim::TsLooper::create(c, 100'000, error);
    ASSERT_TRUE(looper) << error;
    // Two PCRs 100 ms apart make 200 ms: longer than the two frames' 80 ms.
    EXPECT_EQ(looper->loopTicks(), 18000u);

    int clipPacket = 0;
    for (const auto& p : ParsePackets(play(*looper, 3, 100'000))) {
        if (p.pid != 0x100)
            continue;
        const uint64_t pass = clipPacket / 2, k = clipPacket % 2;
        const uint64_t advance = pass * looper->loopTicks();
        EXPECT_EQ(p.cc, clipPacket % 16) << "packet " << clipPacket;
        EXPECT_EQ(*p.pcrBase, (pcr + k * 9000 + advance) % wrap33) << "packet " << clipPacket;
        EXPECT_EQ(*p.pts, (pts + k * 3600 + advance) % wrap33) << "packet " << clipPacket;
        EXPECT_EQ(*p.dts, (dts + k * 3600 + advance) % wrap33) << "packet " << clipPacket;
        ++clipPacket;
    }
    EXPECT_GE(clipPacket, 2 * 14) << "3 s of 200 ms passes";
}

TEST(SimTsLooper, AClipItCannotPaceIsRefused)
{
    std::vector<uint8_t> noSync = clip();
    noSync[188 * 5] = 0x00;
    const std::pair<std::vector<uint8_t>, const char*> cases[] = {
        {{}, "no transport packets"},
        {std::vector<uint8_t>(100, 0x47), "no transport packets"},
        {noSync, "packet 5"},
        {sim::generateTestStream(), "PCR"},
    };
    for (const auto& [bytes, reason] : cases) {
        std::string error;
        EXPECT_FALSE(sim::TsLooper::create(bytes, defaultRate, error));
        EXPECT_NE(error.find(reason), std::string::npos) << error;
    }
}

TEST(SimTsLooper, SkippingIsReadingWithoutTheBytes)
{
    std::string error;
    auto read = sim::TsLooper::create(clip(), defaultRate, error);
    auto skipped = sim::TsLooper::create(clip(), defaultRate, error);
    ASSERT_TRUE(read && skipped);
    std::vector<uint8_t> a(1'000'003), b(5000);
    read->read(a.data(), a.size());
    skipped->skip(999'000);
    skipped->skip(1'003);
    std::vector<uint8_t> tailA(5000);
    read->read(tailA.data(), tailA.size());
    skipped->read(b.data(), b.size());
    EXPECT_EQ(tailA, b);
    EXPECT_EQ(read->position(), skipped->position());
}

} // namespace
} // namespace ondrel::testing
