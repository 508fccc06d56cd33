#pragma once
// The demodulator's register arithmetic, free of any I2C: register values <-> symbol rate, carrier
// offset, transport-stream clock and bit rate, and the decoding of status fields. Round means round to
// nearest with ties to even; integer divisions truncate toward zero.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace ondrel::hw {

// The highest symbol rate the demodulators take, in S/s.
inline constexpr uint32_t MaxSymbolRate = 45'000'000;
// The largest value of a 15-bit symbol-rate register pair.
inline constexpr uint32_t MaxSymbolRateRegister = 0x7FFF;

// ---- Symbol rate -----------------------------------------------------------------------------------

// Register value of a symbol rate (S/s) at master clock M (Hz): rate x 2^16 / M, truncated, computed as
// (rate x 64) div (M >> 10) above 6,000,000 S/s and (rate x 512) div (M >> 7) up to it.
uint32_t SymbolRateRegisterValue(uint64_t rate, uint32_t masterClock);
// The same quotients in floating point, rounded.
uint32_t SymbolRateRegisterValueRounded(uint64_t rate, uint32_t masterClock);

// The register bytes of a symbol-rate value: high (7 bits) and low byte; values from 0x7FFF up saturate
// at 0x7F / 0xFF.
struct RegisterPair {
    uint8_t high = 0;
    uint8_t low = 0;
    friend bool operator==(const RegisterPair&, const RegisterPair&) = default;
};
RegisterPair SymbolRateRegisterBytes(uint32_t value);

// What a symbol-rate set-up writes: the initial value and the search limits, as register values that
// are already saturated at 0x7FFF.
struct SymbolRateSetup {
    uint32_t init = 0;
    uint32_t upper = 0;
    uint32_t lower = 0;
    friend bool operator==(const SymbolRateSetup&, const SymbolRateSetup&) = default;
};
// STV0903 / STV0913: a wide search goes from half to one and a half times the rate (at most 45 MS/s, at
// least 65 kS/s), a narrow one from 98 % to 102 %. Nothing above 45,000 kS/s.
std::optional<SymbolRateSetup> SymbolRateSetupFor(uint32_t rateKs, bool wide, uint32_t masterClock);
// STV0910: the limits are the rate plus and minus `tolerancePercent` (taken as 2 to 50), the upper one at
// most 45 MS/s, the lower one at least 65 kS/s above a 100 MHz master clock and 32 kS/s below it. The
// initial and upper values are rounded, the lower one truncated. Nothing above 45,000 kS/s.
std::optional<SymbolRateSetup> SymbolRateSetupPath2(uint32_t rateKs, uint32_t tolerancePercent, uint32_t masterClock);

// The symbol rate (S/s) the demodulator found, from its 32-bit SFR register word: sfr x M / 2^32
// without the low-by-low partial product.
uint32_t FoundSymbolRate(uint32_t sfr, uint32_t masterClock);
// The timing offset that goes with it, from the 24-bit TMGREG word (a signed value; 0 counts as 1):
// Round((rate div (2^24 div t)) / 32).
int32_t TimingOffset(uint32_t rate, uint32_t tmgreg);

// ---- Carrier, transport stream --------------------------------------------------------------------

// Carrier offset in kHz from the 24-bit CFR word (signed) at master clock M: -((c x (M div 8000)) >> 21),
// with the sign inverted so that a positive result is a carrier above the tuned frequency.
int32_t CarrierOffsetKhz(uint32_t cfr, uint32_t masterClock);

// Transport-stream bit rate in bit/s: Round(M / 16384 x the 16-bit TSBITRATE word).
uint32_t TsBitrate(uint32_t masterClock, uint16_t word);

// The transport-stream clock from TSSPEED and TSDIVN (mode = TSDIVN bits 6-7). Speed 0 and modes 2 and
// 3 leave `clock` as it was. False, with `clock` unchanged, when mode 1 has a zero divider field.
bool TsClock(uint8_t speed, uint8_t divn, uint32_t& clock);

// ---- Status fields ---------------------------------------------------------------------------------

// DVB-S code rate from VITCURPUN as two digits (0x12 = 1/2 ... 0x78 = 7/8); 0 for an unknown value.
uint8_t DvbSCodeRate(uint8_t vitcurpun);

// DVB-S2 MODCOD names, by MODCOD number; 29 to 31 are empty.
extern const std::array<std::string_view, 32> ModcodNames;
// PDELSTATUS2: MODCOD (bits 2-6) and frame flags (bits 0-1).
struct Modcod {
    uint8_t modcod = 0;
    uint8_t frame = 0;
    std::string_view name;
    friend bool operator==(const Modcod&, const Modcod&) = default;
};
Modcod DecodeModcod(uint8_t pdelstatus2);

// DC offset of IDCCOMP (I, whose byte is halved first) or QDCCOMP: 128 - v above 63, else -v.
int32_t DcOffset(uint8_t byte, bool iChannel);
// One equaliser tap: the signed I coefficient plus the signed Q coefficient.
int32_t EqualizerTap(uint8_t i, uint8_t q);
// A 23-bit error counter from its three bytes (the top bit of the high byte is not part of it).
uint32_t ErrorCounter(uint8_t high, uint8_t middle, uint8_t low);
// VERROR as a percentage: byte x 100 / 255.
uint8_t ViterbiErrorPercent(uint8_t verror);
// A signed 16-bit value, high byte first.
int16_t Signed16(uint8_t high, uint8_t low);

// IQCONST: mode in bits 5-6, point of measure in bits 0-4 (read back at most 8).
uint8_t ConstellationModeValue(uint8_t mode, uint8_t point);
struct ConstellationMode {
    uint8_t mode = 0;
    uint8_t point = 0;
    friend bool operator==(const ConstellationMode&, const ConstellationMode&) = default;
};
ConstellationMode DecodeConstellationMode(uint8_t iqconst);

// `value` with the bits of `mask` replaced by `bits` (already in place).
constexpr uint8_t ReplaceBits(uint8_t value, uint8_t mask, uint8_t bits)
{
    return static_cast<uint8_t>((value & ~mask) | (bits & mask));
}

} // namespace ondrel::hw
