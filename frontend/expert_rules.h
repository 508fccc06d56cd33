#pragma once
// The arithmetic of the expert register panels, the carrier loop panel and the live demodulator displays:
// register texts, the timing-lock gauge, the carrier initialisation in kHz, the symbol-rate search limits
// and carrier increment as texts, the texts of the symbol rate found, the register values the radio
// groups stand for (EQUALCFG, DEMOD's I/Q mode, the loop switches and algorithms) and the split of the
// equaliser taps into the positive and negative bars.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace ondrel::frontend {

// A register value as the panels show it: "$" and upper-case hexadecimal ("$3B").
std::string RegisterText(uint32_t value);

// The timing-lock gauge (0..100) for the signed TMGLOCK reading and the AGC2 reference in force:
// ((t + 32768) div 1024) x 800 div 255 - 97, scaled by 1.85 at the reference 56, then by 2.55.
int TimingLockGauge(int16_t tmglock, int agc2Reference);

// The master clock the conversions of a module kind use: the STV0910's for kinds 5 to 7.
uint32_t KindMasterClock(uint8_t nimKind, uint32_t demodMasterClock, uint32_t stv0910MasterClock);

// A carrier initialisation register pair (CFRINIT or CFRIBASE, high byte first) in kHz: the signed value
// (negated for kinds 1 to 4) x (clock div 1000) div 65536, truncated toward zero.
int64_t CarrierInitKhz(uint16_t value, uint8_t nimKind, uint32_t masterClock);

// A symbol-rate search limit register pair n as its text: n, "U= ", Round(clock / 65536 x n), "S".
std::string SymbolRateLimitText(uint16_t n, uint32_t masterClock);

// The carrier increment: CFRINC1 (its low 6 bits) x 256 + CFRINC0 in decimal, and both bytes as
// "$%.4X=".
std::string CarrierIncrementText(uint8_t high, uint8_t low);
std::string CarrierIncrementRegisterText(uint8_t high, uint8_t low);

// The texts of the symbol rate the demodulator found with its timing offset.
struct FoundRateTexts {
    std::string rate;         // stSRlu: the rate and "S"
    std::string found;        // SRtrouveTxt: Round((rate + offset) / 1000) " kS/s"
    std::string carrierWidth; // CarrierWidthTxt: Round(Round(rate / 1000) x (1 + roll-off)) " Khz"
    std::string deviation;    // stDeviationSymbolrate: the offset and "S"
    friend bool operator==(const FoundRateTexts&, const FoundRateTexts&) = default;
};
FoundRateTexts FoundRateTextsOf(uint32_t rate, int32_t offset, double rollOff);

// RgEquaCfg: 'Off', 'frozen', 'very slow', 'median', 'fastest' write EQUALCFG 0, 0x40, 0x41, 0x44, 0x47
// (nothing for another item); read back, bit 6 clear is 'Off', else bits 2-0 give the item (0, 1, 4, 7),
// and any other value none (the selection stays).
std::optional<uint8_t> EqualCfgOfItem(int item);
std::optional<int> EqualCfgItemOf(uint8_t value);

// IQmode ('Auto', 'Auto+reset', 'normal', 'inverted'): DEMOD's low nibble kept, the item in bits 5-4,
// bits 7-6 written as 0.
uint8_t DemodWithIqMode(uint8_t demod, int item);

// A register with bit `bit` set or cleared.
constexpr uint8_t WithBit(uint8_t value, int bit, bool on)
{
    return static_cast<uint8_t>(on ? value | (1u << bit) : value & ~(1u << bit));
}

// CARCFG / CAR2CFG for a loop algorithm: bits 1-0 the algorithm item (kept for an item outside 0..2) and,
// when `loopItem` is given, bit 2 the loop switch ('On').
uint8_t LoopAlgoValue(uint8_t value, std::optional<int> loopItem, int algoItem);

// The equaliser taps as the two bar sets: a positive tap goes to the positive bars and 0 to the
// negative ones; a tap of 0 or less to the negative bars and 0 to the positive ones.
struct TapBars {
    std::array<int32_t, 8> positive{};
    std::array<int32_t, 8> negative{};
    friend bool operator==(const TapBars&, const TapBars&) = default;
};
TapBars SplitTaps(const std::array<int32_t, 8>& taps);

} // namespace ondrel::frontend
