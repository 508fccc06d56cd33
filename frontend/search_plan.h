#pragma once
// The arithmetic of the carrier search: the carrier initialisation value and the low-symbol-rate search
// window, the search-mode codes, the DMDCFGMD set-up of a search start, the carrier-loop and baseband-gain
// presets by symbol rate, the DVB-S puncture masks and the 22 kHz tone divider. Pure functions.
#include <cstdint>
#include <optional>

namespace ondrel::frontend {

// DMDCFGMD of the DVB modes: the DVB-S search, the DVB-S2 search, both; each with the symbol-rate scan
// (bit 4), the carrier scan (bit 3) and range bits 01.
inline constexpr uint8_t DmdcfgmdDvbS = 0x59;
inline constexpr uint8_t DmdcfgmdDvbS2 = 0x99;
inline constexpr uint8_t DmdcfgmdAuto = 0xD9;

// The carrier initialisation value of an offset (kHz) at a master clock (Hz):
// -Round(offset x 65536 x 1000 / clock), the product in 64 bits.
int32_t CarrierInitValue(int32_t offsetKhz, uint32_t masterClock);

// The carrier search window of the low-symbol-rate search (CFRUP, CFRLOW), 16 bits each. A value v in
// 0 .. 0x3FFF opens it upwards (up := 2v, low := 0), one in -0x4000 .. -1 downwards (up := 0,
// low := 2v mod 65536); any other value keeps the window as it was.
struct CfrWindow {
    uint16_t up = 0;
    uint16_t low = 0;
    friend bool operator==(const CfrWindow&, const CfrWindow&) = default;
};
CfrWindow NextCfrWindow(int32_t value, CfrWindow previous);

// The DMDISTATE code of a search-algorithm item (0 'Blind scan at freq int' ... 10 'Bandwidth scan');
// 0x00 for any other index.
uint8_t SearchModeCode(int item);
// The restart code a search start writes after its set-up: 'Warm start' 0x18, 'Warm start DVBS' 0x0A,
// 'Cold start SRinit CFR=0' 0x15, 'Cold start SRinit CFRinit' 0x05; nothing for the other items.
std::optional<uint8_t> RestartCode(int item);

// DMDCFGMD for a search start: bit 2 := Doppler, bits 4, 1 and 0 cleared, bit 4 := the scan choice
// (RgSRfix item 1), then the range item + 1 added; the other bits as read.
uint8_t SearchDmdcfgmd(uint8_t read, bool doppler, int rangeItem, int srFixItem);

// The carrier-loop registers of a search start by symbol rate (S/s): CARFREQ by kind group (1-4, 5-7;
// below 260,000 S/s on kinds 5-7 it depends on DVB-S2), and CARHDR for every band but the top one.
struct CarrierLoopPreset {
    uint8_t carfreq = 0;
    std::optional<uint8_t> carhdr;
    friend bool operator==(const CarrierLoopPreset&, const CarrierLoopPreset&) = default;
};
CarrierLoopPreset CarrierLoopPresetFor(uint32_t symbolRate, uint8_t nimKind, bool dvbS2);

// The carrier-loop presets and automatic baseband-gain thresholds by symbol rate (S/s) and kind group
// (kind 2, kinds 5-7, the others): `a` for TrackBarACLCe and TBarPllcorrQPSK, `b` for TrackBarBCLCe.
struct LoopPreset {
    int a = 9;
    int b = 9;
    uint16_t agc2Threshold = 0; // BbGainAgc2Threshold
    uint16_t agc1High = 0;      // BbGainAgc1High
    friend bool operator==(const LoopPreset&, const LoopPreset&) = default;
};
LoopPreset LoopPresetFor(uint32_t symbolRate, uint8_t nimKind, bool lowSr);

// The AGC2 threshold of the automatic baseband gain outside the 100,001 .. 146,999 S/s band: a quadratic
// in the symbol rate in kS/s, (-2e-5, 0.5017, -0.7719) with the low-symbol-rate clock, (-1e-6, 0.1798,
// 18.183) without; rounded and kept within 16 bits.
uint16_t Agc2ThresholdFit(uint32_t symbolRate, bool lowSr);

// The DVB-S puncture mask (PRVIT) of a code-rate item: items 1-6 (1/2 ... 7/8) enable that one rate
// (0x40 + bit i - 1); 'All' (0) and no selection enable all six (0x7F).
uint8_t PunctureMask(int fecItem);

// The 22 kHz tone divider of a master clock: Round(clock / 704,000) (32 x 22 kHz).
uint8_t ToneDivider(uint32_t masterClock);

} // namespace ondrel::frontend
