/*
 * Pure arithmetic between demodulator register contents and physical values; nothing here keeps
 * state or touches the chip. The symbol-rate set-ups derive an initial rate and two limits, turn
 * each into a register value and clip it to 15 bits, after which it can be split into bytes. The
 * reverse direction rebuilds rates, offsets and clocks from raw words. The remaining functions
 * unpack status fields with masks, so that stray bits cannot reach a table index or a result.
 */
#include "demod_conversions.h"

#include <algorithm>
#include <cmath>

namespace ondrel::hw {

namespace {
constexpr uint32_t splitRate = 6'000'000; // the finer (x 512) formula is used up to this rate
constexpr uint32_t wideLowest = 65'000;
constexpr uint32_t path2LowestFastClock = 65'000;
constexpr uint32_t path2LowestSlowClock = 32'000;
constexpr uint32_t path2FastClock = 100'000'000;

uint32_t saturate(uint64_t value) { return static_cast<uint32_t>(std::min<uint64_t>(value, MaxSymbolRateRegister)); }

int32_t signExtend24(uint32_t word)
{
    const int32_t v = static_cast<int32_t>(word & 0xFFFFFF);
    // Values with bit 23 set are negative: 0xFFFFFF becomes 16,777,215 - 16,777,216 = -1.
    return v >= 0x800000 ? v - 0x1000000 : v;
}
} // namespace

uint32_t SymbolRateRegisterValue(uint64_t rate, uint32_t masterClock)
{
    const uint64_t divisor = rate > splitRate ? masterClock >> 10 : masterClock >> 7;
    // A clock below 1024 Hz (128 Hz for the finer formula) shifts to zero. The largest value
    // stands in for the quotient, and the set-up functions then clip it to 0x7FFF.
    if (divisor == 0)
        return UINT32_MAX;
    // At 27,500,000 S/s and 135 MHz this is 1,760,000,000 / 131,835 = 13,350, or 0x3426.
    const uint64_t value = rate > splitRate ? rate * 64 / divisor : rate * 512 / divisor;
    return static_cast<uint32_t>(std::min<uint64_t>(value, UINT32_MAX));
}

uint32_t SymbolRateRegisterValueRounded(uint64_t rate, uint32_t masterClock)
{
    const double divisor = static_cast<double>(rate > splitRate ? masterClock >> 10 : masterClock >> 7);
    if (divisor == 0)
        return UINT32_MAX;
    const double value = std::nearbyint(static_cast<double>(rate) * (rate > splitRate ? 64.0 : 512.0) / divisor);
    // The comparison comes before the cast because converting a double beyond the uint32_t range
    // is undefined.
    return value >= static_cast<double>(UINT32_MAX) ? UINT32_MAX : static_cast<uint32_t>(value);
}

RegisterPair SymbolRateRegisterBytes(uint32_t value)
{
    // Clipping has to precede the split: masking alone would turn 0x8000 into 0 instead of the
    // maximum.
    const uint32_t v = saturate(value);
    return {static_cast<uint8_t>((v >> 8) & 0x7F), static_cast<uint8_t>(v & 0xFF)};
}

std::optional<SymbolRateSetup> SymbolRateSetupFor(uint32_t rateKs, bool wide, uint32_t masterClock)
{
    // Widened before multiplying, since a 32-bit product would wrap above 4,294,967 kS/s and could
    // slip past the limit check.
    const uint64_t x = uint64_t{rateKs} * 1000;
    if (x > MaxSymbolRate)
        return std::nullopt;
    // Exact, because x is a multiple of 1000. A wide search at 22,000 kS/s gives 220,000 here and
    // limits of 33,000,000 and 11,000,000 S/s.
    const uint64_t hundredth = x / 100;
    const uint64_t upper = wide ? std::min<uint64_t>(hundredth * 150, MaxSymbolRate) : hundredth * 102;
    const uint64_t lower = wide ? std::max<uint64_t>(hundredth * 50, wideLowest) : hundredth * 98;
    // Each value picks its formula by its own rate: at 4,500 kS/s wide, the upper limit of
    // 6,750,000 uses the coarser one while the other two use the finer.
    return SymbolRateSetup{saturate(SymbolRateRegisterValue(x, masterClock)),
                           saturate(SymbolRateRegisterValue(upper, masterClock)),
                           saturate(SymbolRateRegisterValue(lower, masterClock))};
}

std::optional<SymbolRateSetup> SymbolRateSetupPath2(uint32_t rateKs, uint32_t tolerancePercent, uint32_t masterClock)
{
    const uint64_t x = uint64_t{rateKs} * 1000;
    if (x > MaxSymbolRate)
        return std::nullopt;
    // The cap at 50 also keeps 100 - tolerance positive in the unsigned arithmetic below.
    const uint64_t tolerance = std::clamp<uint32_t>(tolerancePercent, 2, 50);
    const uint64_t hundredth = x / 100;
    const uint64_t upper = std::min<uint64_t>(hundredth * (100 + tolerance), MaxSymbolRate);
    // A clock of exactly 100 MHz takes the 32,000 floor.
    const uint64_t lowest = masterClock > path2FastClock ? path2LowestFastClock : path2LowestSlowClock;
    const uint64_t lower = std::max<uint64_t>(hundredth * (100 - tolerance), lowest);
    return SymbolRateSetup{saturate(SymbolRateRegisterValueRounded(x, masterClock)),
                           saturate(SymbolRateRegisterValueRounded(upper, masterClock)),
                           saturate(SymbolRateRegisterValue(lower, masterClock))};
}

uint32_t FoundSymbolRate(uint32_t sfr, uint32_t masterClock)
{
    const uint64_t mHigh = masterClock >> 16, mLow = masterClock & 0xFFFF;
    const uint64_t sHigh = sfr >> 16, sLow = sfr & 0xFFFF;
    // Multiplies in 16-bit halves. For sfr 0x34260000 at 135 MHz: 0 + 2059 x 13,350 + 12,502 =
    // 27,500,152. The truncated and omitted parts leave the result less than 3 S/s low.
    return static_cast<uint32_t>(((mHigh * sLow) >> 16) + mHigh * sHigh + ((sHigh * mLow) >> 16));
}

int32_t TimingOffset(uint32_t rate, uint32_t tmgreg)
{
    int64_t t = signExtend24(tmgreg);
    if (t == 0)
        t = 1;
    const int64_t step = int64_t{16'777'216} / t; // never 0: |t| is at most 2^23
    const int64_t scaled = static_cast<int64_t>(rate) / step;
    // With rate 27,500,000 and t = 1000 the step is 16,777, scaled is 1639 and the result 51. The
    // sign follows t.
    return static_cast<int32_t>(std::nearbyint(static_cast<double>(scaled) / 32.0));
}

int32_t CarrierOffsetKhz(uint32_t cfr, uint32_t masterClock)
{
    const int64_t c = signExtend24(cfr);
    const int64_t k = masterClock / 8000;
    // The shift rounds toward minus infinity before the sign is inverted, so results are not
    // symmetric: at 135 MHz k is 16,875, and c = -100,000 gives 805 while c = 100,000 gives -804.
    return static_cast<int32_t>(-((c * k) >> 21));
}

uint32_t TsBitrate(uint32_t masterClock, uint16_t word)
{
    return static_cast<uint32_t>(std::nearbyint(static_cast<double>(masterClock) / 16384.0 * word));
}

bool TsClock(uint8_t speed, uint8_t divn, uint32_t& clock)
{
    // Also guards the division in mode 0. True therefore does not mean that a clock was stored, so
    // the caller must give it a starting value.
    if (speed == 0)
        return true;
    constexpr uint32_t base = 540'000'000;
    switch (divn >> 6) {
    case 0:
        clock = base / speed;
        return true;
    case 1: {
        const uint32_t divider = speed & 0x1F;
        if (divider == 0)
            return false;
        // The low five bits divide and the top three shift by powers of four: speed 0x4A gives 540
        // MHz / 10 / 16 = 3,375,000 Hz.
        clock = (base / divider) / (1u << ((speed >> 5) * 2));
        return true;
    }
    default:
        return true;
    }
}

uint8_t DvbSCodeRate(uint8_t vitcurpun)
{
    switch (vitcurpun & 0x1F) {
    case 13: return 0x12;
    case 18: return 0x23;
    case 21: return 0x34;
    case 24: return 0x56;
    case 25: return 0x67;
    case 26: return 0x78;
    default: return 0;
    }
}

const std::array<std::string_view, 32> ModcodNames = {
    "DummyPL",
    "1/4 QPSK", "1/3 QPSK", "2/5 QPSK", "1/2 QPSK", "3/5 QPSK", "2/3 QPSK",
    "3/4 QPSK", "4/5 QPSK", "5/6 QPSK", "8/9 QPSK", "9/10 QPSK",
    "3/5 8PSK", "2/3 8PSK", "3/4 8PSK", "5/6 8PSK", "8/9 8PSK", "9/10 8PSK",
    "2/3 16APSK", "3/4 16APSK", "4/5 16APSK", "5/6 16APSK", "8/9 16APSK", "9/10 16APSK",
    "3/4 32APSK", "4/5 32APSK", "5/6 32APSK", "8/9 32APSK", "9/10 32APSK",
    "", "", "",
};

Modcod DecodeModcod(uint8_t pdelstatus2)
{
    // Five bits always fit the 32-entry table. 0x35 decodes to MODCOD 13, "2/3 8PSK", with frame
    // flags 1.
    const uint8_t modcod = (pdelstatus2 >> 2) & 0x1F;
    return {modcod, static_cast<uint8_t>(pdelstatus2 & 0x03), ModcodNames[modcod]};
}

int32_t DcOffset(uint8_t byte, bool iChannel)
{
    const int32_t v = iChannel ? byte / 2 : byte;
    // For I, byte 126 becomes 63 and gives -63, while byte 128 becomes 64 and gives 64.
    return v > 63 ? 128 - v : -v;
}

int32_t EqualizerTap(uint8_t i, uint8_t q) { return static_cast<int8_t>(i) + static_cast<int8_t>(q); }

uint32_t ErrorCounter(uint8_t high, uint8_t middle, uint8_t low)
{
    return (uint32_t{high} & 0x7F) << 16 | uint32_t{middle} << 8 | low;
}

uint8_t ViterbiErrorPercent(uint8_t verror) { return static_cast<uint8_t>(verror * 100 / 255); }

// Bytes 0xFF and 0x38 give -200.
int16_t Signed16(uint8_t high, uint8_t low) { return static_cast<int16_t>(static_cast<uint16_t>(high << 8 | low)); }

uint8_t ConstellationModeValue(uint8_t mode, uint8_t point)
{
    // Mode 2 with point 3 gives 0x43; bit 7 is always cleared and higher mode bits are dropped.
    return static_cast<uint8_t>(((mode << 5) & 0x7F) | (point & 0x1F));
}

ConstellationMode DecodeConstellationMode(uint8_t iqconst)
{
    // Reading back is not an exact inverse: a point written as 12 returns as 8.
    return {static_cast<uint8_t>((iqconst >> 5) & 0x03), std::min<uint8_t>(iqconst & 0x1F, 8)};
}

} // namespace ondrel::hw
