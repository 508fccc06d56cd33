/*
 * Works out how long a carrier may bring no bytes before its stream counts as stopped, and uses
 * that span to smooth the rate text and to drive the bytes lamp. Dvbs2Pace and DvbsPace turn a
 * symbol rate and code into a bit rate and frame time, and SilenceWindowMs turns those into a
 * window in milliseconds. The caller passes that window to StreamRateWatch::tick once per refresh;
 * the watch keeps recent ticks in a ring and sums back over as many as the window needs.
 */
#include "frontend/stream_rate.h"

#include "hardware/bridge_devices.h"

#include <algorithm>
#include <cmath>

namespace ondrel::frontend {

namespace {

// DVB-S2 (EN 302 307): the code rates 1/4, 1/3, 2/5, 1/2, 3/5, 2/3, 3/4, 4/5, 5/6, 8/9, 9/10 and the
// BCH payload of their long and short frames (9/10 has no short frame).
constexpr std::array<uint32_t, 11> KbchLong = {16008, 21408, 25728, 32208, 38688, 43040,
                                               48408, 51648, 53840, 57472, 58192};
// Indexed like KbchLong, so index 3 is rate 1/2 in both. The 0 at the end marks the rate that
// short frames lack, and Dvbs2Pace tests for it.
constexpr std::array<uint32_t, 11> KbchShort = {3072, 5232, 6312, 7032, 9552, 10632, 11712, 12432, 13152, 14232, 0};
constexpr uint32_t BbHeaderBits = 80;

struct Dvbs2Code {
    uint8_t bitsPerSymbol;
    uint8_t rate; // index into the tables above
};

// MODCOD 1 to 28: QPSK 1/4 .. 9/10, 8PSK 3/5 .. 9/10, 16APSK 2/3 .. 9/10, 32APSK 3/4 .. 9/10.
std::optional<Dvbs2Code> Dvbs2CodeOf(uint8_t modcod)
{
    // These lists map a modulation's consecutive MODCODs to rate indices, and 8PSK skips index 7
    // (4/5). MODCOD 14 is psk8[2], so index 6, rate 3/4.
    static constexpr std::array<uint8_t, 6> psk8 = {4, 5, 6, 8, 9, 10};
    static constexpr std::array<uint8_t, 6> apsk16 = {5, 6, 7, 8, 9, 10};
    static constexpr std::array<uint8_t, 5> apsk32 = {6, 7, 8, 9, 10};
    if (modcod >= 1 && modcod <= 11)
        return Dvbs2Code{2, uint8_t(modcod - 1)};
    if (modcod >= 12 && modcod <= 17)
        return Dvbs2Code{3, psk8[modcod - 12]};
    if (modcod >= 18 && modcod <= 23)
        return Dvbs2Code{4, apsk16[modcod - 18]};
    if (modcod >= 24 && modcod <= 28)
        return Dvbs2Code{5, apsk32[modcod - 24]};
    return std::nullopt;
}

// Two blocks and one frame at the pace, in ms, rounded up.
double SilenceMs(const StreamPace& pace)
{
    constexpr double blocksBits = 2.0 * hw::BridgeDevices::TsBlockSize * 8;
    // For 33 kS/s, QPSK 1/2, long frames without pilots: 21,056 bits at about 32,632 bit/s take
    // 645 ms and the frame 985 ms, which gives 1,630 ms.
    return std::ceil((blocksBits / pace.bitRate + pace.frameSeconds) * 1000.0);
}

// The longest span any code of the standard needs at the symbol rate.
double LongestDvbs2Ms(uint32_t symbolRate)
{
    double longest = 0;
    // Tries every MODCOD with all four frame types; combinations that don't exist, such as 9/10 in
    // short frames, give no pace and are skipped.
    for (uint8_t modcod = 1; modcod <= 28; ++modcod)
        for (uint8_t frame = 0; frame < 4; ++frame)
            if (const std::optional<StreamPace> pace = Dvbs2Pace(symbolRate, modcod, frame))
                longest = std::max(longest, SilenceMs(*pace));
    return longest;
}

double LongestDvbsMs(uint32_t symbolRate)
{
    // 0x12 is rate 1/2, the lowest DVB-S code rate and so the longest wait: 693 ms at 33 kS/s.
    const std::optional<StreamPace> slowest = DvbsPace(symbolRate, 0x12);
    return slowest ? SilenceMs(*slowest) : 0;
}

} // namespace

std::optional<StreamPace> Dvbs2Pace(uint32_t symbolRate, uint8_t modcod, uint8_t frame)
{
    const std::optional<Dvbs2Code> code = Dvbs2CodeOf(modcod);
    if (!code || symbolRate == 0)
        return std::nullopt;
    const bool shortFrames = (frame & 2) != 0;
    const bool pilots = (frame & 1) != 0;
    const uint32_t kbch = shortFrames ? KbchShort[code->rate] : KbchLong[code->rate];
    // Must come before the header is subtracted below, since 0 - 80 would wrap in unsigned
    // arithmetic.
    if (kbch == 0)
        return std::nullopt;
    // A physical-layer frame: a 90-symbol header, slots of 90 symbols, a 36-symbol pilot block after every
    // 16 slots but the last.
    const uint32_t dataSymbols = (shortFrames ? 16200u : 64800u) / code->bitsPerSymbol;
    const uint32_t slotCount = dataSymbols / 90;
    // The integer division leaves out a pilot block after the last slot: 360 slots give 359 / 16 =
    // 22 blocks, so 792 more symbols.
    const uint32_t symbols = 90 + dataSymbols + (pilots ? (slotCount - 1) / 16 * 36 : 0);
    return StreamPace{double(symbolRate) * (kbch - BbHeaderBits) / symbols, double(symbols) / symbolRate};
}

std::optional<StreamPace> DvbsPace(uint32_t symbolRate, uint8_t code)
{
    const int numerator = code >> 4;
    const int denominator = code & 0x0F;
    // Requiring 1 <= numerator < denominator also rules out a zero denominator for the division
    // below.
    if (symbolRate == 0 || numerator < 1 || denominator > 8 || numerator >= denominator)
        return std::nullopt;
    // QPSK, the convolutional code, then Reed-Solomon's 16 parity bytes per 188.
    return StreamPace{double(symbolRate) * 2 * numerator / denominator * 188 / 204, 0};
}

uint32_t SilenceWindowMs(const StreamCarrier& carrier, uint32_t tickMs)
{
    if (carrier.symbolRate == 0)
        return tickMs;
    double ms = 0;
    std::optional<StreamPace> pace;
    if (carrier.codeKnown && carrier.mode == 2)
        pace = Dvbs2Pace(carrier.symbolRate, carrier.modcod, carrier.frame);
    else if (carrier.codeKnown && carrier.mode == 1)
        pace = DvbsPace(carrier.symbolRate, carrier.dvbsCode);
    // A code that is marked known but invalid gives no pace either, and so falls back to the
    // longest wait like an unknown one.
    if (pace)
        ms = SilenceMs(*pace);
    else if (carrier.mode == 1)
        ms = LongestDvbsMs(carrier.symbolRate);
    else
        ms = std::max(LongestDvbs2Ms(carrier.symbolRate), LongestDvbsMs(carrier.symbolRate));
    // std::clamp needs its lower bound not to exceed the upper one, so `tickMs` must be at most
    // MaxSilenceMs.
    return uint32_t(std::clamp(ms, double(tickMs), double(MaxSilenceMs)));
}

StreamRateWatch::Span StreamRateWatch::Last(uint32_t ms) const
{
    Span span;
    for (size_t i = 0; i < count_; ++i) {
        // Walks back from the latest tick. Adding HistoryTicks first keeps the unsigned index from
        // going below zero: with next_ at 0 the first entry read is 255.
        const Tick& t = history_[(next_ + HistoryTicks - 1 - i) % HistoryTicks];
        span.ms += t.ms;
        span.bytes += t.bytes;
        span.seen += t.seen;
        // The tick that reaches the window is counted whole, so the span can be longer than asked.
        // If the history runs out first, `covers` stays false and the lamp can't fall.
        if (span.ms >= ms) {
            span.covers = true;
            break;
        }
    }
    return span;
}

StreamRateWatch::Step StreamRateWatch::tick(uint32_t deltaMs, uint32_t deltaBytes, uint64_t arrivedBytes, bool lampOn,
                                            uint32_t windowMs)
{
    const uint64_t seen = std::max<uint64_t>(deltaBytes, arrivedBytes);
    // Stored before the sum is taken, so Last includes the current tick.
    history_[next_] = {deltaMs, deltaBytes, seen};
    next_ = (next_ + 1) % HistoryTicks;
    count_ = std::min(count_ + 1, HistoryTicks);
    // A silent tick leaves the window alone, except while none has been set yet (0).
    if (seen > 7 || windowMs_ == 0)
        windowMs_ = std::min(windowMs, MaxSilenceMs);

    // This tick alone while the window is one tick period or less.
    const bool oneTick = windowMs_ <= tickMs_;
    // The single-tick span counts as covering even if this tick was shorter than the window.
    const Span span = oneTick ? Span{deltaMs, deltaBytes, seen, true} : Last(windowMs_);
    Step step;
    if (deltaMs != 0)
        step.text = StreamRateText(span.bytes, span.ms);
    // Rising needs more than 100 bytes and falling 7 or fewer, so amounts in between leave the
    // lamp as it is.
    if (deltaBytes > 100 && !lampOn)
        step.lamp = BytesLamp::SwitchOn;
    else if (lampOn && span.covers && span.seen <= 7)
        step.lamp = BytesLamp::SwitchOff;
    return step;
}

} // namespace ondrel::frontend
