/*
 * Turns register values, byte counts and picture sizes into texts, gauge values and drawing
 * decisions. CycleTime and OffsetTraceCadence keep a counter between calls, so they expect one
 * call per tick; the free functions depend on their arguments alone. ReceivedFrequency and
 * AdaptLnbOffset build on the same sum, so feeding the adapted sign and magnitude back into the
 * former returns the entered frequency.
 */
#include "frontend/refresh_rules.h"

#include "frontend/frequency_plan.h"

#include <algorithm>

namespace ondrel::frontend {

std::string LockTimeText(uint32_t elapsedMs)
{
    if (elapsedMs < 100'000)
        return std::to_string(elapsedMs) + " ms";
    return "- - - - ms";
}

std::string DemodModeText(DemodMode mode, bool french)
{
    switch (mode) {
    case DemodMode::S2Header: return "S2 Header";
    case DemodMode::DvbS2: return "DVB-S2";
    case DemodMode::DvbS: return "DVB-S";
    case DemodMode::Searching: break;
    }
    return french ? "recherche" : "searching";
}

std::string TimingText(uint8_t dStatus)
{
    switch ((dStatus >> 5) & 3) {
    case 0: return "timing no locked";
    case 1: return "timing in process of being locked";
    default: return "timing locked";
    }
}

int CarrierLockGauge(uint8_t ldi)
{
    // The cast makes 0xC0 count as -64, giving 0; 0x00 gives 6400 / 191 = 33, and values under -64
    // clamp to 0.
    const int v = static_cast<int8_t>(ldi);
    return std::clamp((v + 64) * 100 / 191, 0, 100);
}

std::optional<std::string> CycleTime::add(uint32_t deltaMs)
{
    sum_ += deltaMs;
    if (++count_ < 10)
        return std::nullopt;
    const uint64_t sum = sum_;
    sum_ = 0;
    count_ = 0;
    if (sum >= 10'000)
        return std::string("???ms");
    return std::to_string(sum / 10) + "ms";
}

std::optional<std::string> StreamRateText(uint64_t deltaBytes, uint32_t deltaMs)
{
    if (deltaMs == 0)
        return std::nullopt;
    // Bits per millisecond equal kilobits per second: 12500 bytes in 100 ms give 1000.
    return std::to_string(deltaBytes * 8 / deltaMs) + " kb/s";
}

int CodecBounceItem(int item) { return item == 0 ? 1 : 0; }

PictureFormat DetectPictureFormat(int width, int height)
{
    PictureFormat f;
    f.width = width;
    f.height = std::min(height, 1080);
    if (f.height > 0 && width > 0) {
        // The ratio uses the capped height, so 3840 x 2160 yields 356, still 16/9; 720 x 576
        // yields 125, and 151 to 169 fall through to 1/1.
        const int64_t r = RoundToEven(static_cast<double>(width) * 100.0 / f.height);
        if (r >= 120 && r <= 150) {
            f.text = "4/3";
            f.item = 0;
            return f;
        }
        if (r >= 170) {
            f.text = "16/9";
            f.item = 1;
            return f;
        }
    }
    f.text = "1/1";
    f.item = 2;
    return f;
}

bool IsPictureSize(int width, int height)
{
    constexpr int MinimumSide = 64;
    return width >= MinimumSide && height >= MinimumSide;
}

bool OffsetTraceCadence::tick(bool readerRunning)
{
    if (!readerRunning) {
        counter_ = 0;
        return true;
    }
    if (counter_ < 5) {
        ++counter_;
        return true;
    }
    const bool draw = counter_ % 15 == 0;
    ++counter_;
    // Wrapping to 5 rather than 0 keeps the opening burst from repeating until a stop or reset.
    if (counter_ > 104)
        counter_ = 5;
    return draw;
}

int64_t ReceivedFrequency(int32_t foundCarrierOffset, uint32_t tunerFrequency, uint32_t requestedIf,
                          double calibrationPpm, uint32_t lnbOffset, bool offsetSignMinus)
{
    // Widening first keeps a negative offset from wrapping in unsigned 32-bit arithmetic.
    const int64_t f = int64_t{foundCarrierOffset} + tunerFrequency - CalibrationCorrectionKhz(requestedIf, calibrationPpm);
    return offsetSignMinus ? f + lnbOffset : f - lnbOffset;
}

AdaptedOffset AdaptLnbOffset(uint32_t frequency, int32_t foundCarrierOffset, uint32_t tunerFrequency,
                             uint32_t requestedIf, double calibrationPpm)
{
    const int64_t d = int64_t{frequency} -
                      (int64_t{foundCarrierOffset} + tunerFrequency - CalibrationCorrectionKhz(requestedIf, calibrationPpm));
    // A zero difference takes "-", and the magnitude is never negative.
    if (d >= 0)
        return {"-", d};
    return {"+", -d};
}

} // namespace ondrel::frontend
