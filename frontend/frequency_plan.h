#pragma once
// The arithmetic of the tuning inputs: what an entered symbol rate makes of the low-symbol-rate switch,
// the demodulator's symbol-rate range, the tuner's low-pass step, the carrier scan width and the stream
// analysis; what an entered frequency makes of the tuner frequency (LNB offset, low-symbol-rate offset,
// calibration, tuning range). Pure functions. Round means the nearest integer, halves to even.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ondrel::frontend {

// The text of an entry field as a whole number: blanks around it, an optional sign and digits, nothing
// else. nullopt for anything else (an empty field included) and for values beyond 32 bits.
std::optional<int64_t> ParseEntry(std::string_view text);

// Round(numerator / denominator), halves to even; denominator > 0.
int64_t DivRound(int64_t numerator, int64_t denominator);
// Round(value), halves to even.
int64_t RoundToEven(double value);

// The tuner frequency correction of a frequency: Round(kHz x ppm / 1,000,000), in kHz.
int64_t CalibrationCorrectionKhz(int64_t khz, double calibrationPpm);

// ---- Symbol rate ------------------------------------------------------------------------------------

// The lowest symbol rate (S/s) an entry may ask on a module: 32,000 on the STV0910 kinds (5 to 7), whose
// low-symbol-rate clock the entry switches on by itself; the module's MinSymbolRate on the others.
uint32_t LowestSymbolRate(uint8_t nimKind, uint32_t minSymbolRate);

// The low-symbol-rate box ("Low SR") as a symbol rate leaves it, from its checked state before.
// STV0910 kinds: on and locked up to 64,000 S/s, off above 2,000,000, free between. Other kinds: on and
// locked below 180,000 S/s, off and locked above 6,500,000, free between. `selectsMidRange`: the rule
// selects the upper range item 2 (mclk/8) on the way.
struct LowSrBoxState {
    bool checked = false;
    bool enabled = false;
    bool selectsMidRange = false;
    friend bool operator==(const LowSrBoxState&, const LowSrBoxState&) = default;
};
LowSrBoxState LowSrRule(uint8_t nimKind, uint32_t symbolRate, bool checked);

// The upper symbol-rate range item (0 mclk/2, 1 mclk/4, 2 mclk/8): 2 up to 12 MS/s, 1 up to 25 MS/s, 0
// above; with the low-symbol-rate clock of the STV0910 kinds 2 up to 6 MS/s, 1 up to 12 MS/s, 0 above.
int TuningRangeItem(uint8_t nimKind, uint32_t symbolRate, bool lowSr);

// DMDCFGMD for a symbol-rate entry: the range bits 1-0 := range item + 1, bit 4 := the scan choice
// (RgSRfix item 1 'scan'), the other bits as read.
uint8_t SymbolRateDmdcfgmd(uint8_t read, int rangeItem, int srFixItem);

// The capture limit of the stream analysis: kS/s div 4 up to 500, div 6 up to 5000, div 3 above; at
// most 9360.
uint16_t AnalysisBlockLimitFor(uint32_t symbolRateKs);

// The tuner low-pass step for a symbol rate: the first step p (from 0, at most `maxStep`) whose bandwidth
// exceeds Round(kS/s x 2.25) kHz, steps of 2 MHz above 12 MHz on the STV0913 module (kind 2) and above
// 10 MHz on the others.
int BandwidthStep(uint32_t symbolRateKs, uint8_t nimKind, int maxStep);

// The carrier scan width item ("+/- 8000 kHz" ... "+/-125 kHz") for a symbol rate.
int ScanWidthItem(uint32_t symbolRateKs);

// ---- Frequency --------------------------------------------------------------------------------------

// Low symbol rate for the carrier: up to 4000 kS/s below a tuner frequency of 900 MHz, up to 2400 kS/s
// from 900 MHz. The tuner is then set beside the carrier and the carrier search window narrowed.
bool LowSymbolRate(int64_t tunerKhz, uint32_t symbolRateKs);

struct FrequencyRequest {
    uint32_t frequencyKhz = 0;   // mskFrequency
    uint32_t lnbOffsetKhz = 0;   // MskLNBOffset
    bool offsetSubtracted = true; // OffsetSignBtn reads "-"
    uint32_t symbolRateKs = 0;
    uint8_t nimKind = 0;
    uint32_t tuningRangeMin = 0; // kHz
    uint32_t tuningRangeMax = 0;
    double calibrationPpm = 0;
};

struct FrequencyPlan {
    uint32_t requestedKhz = 0; // RequestedIntermediateFreq: the tuner frequency the entries ask
    int64_t tunedKhz = 0;      // TunedIntermediateFreq: with the low-SR offset and the calibration
    int32_t lowSrOffsetHz = 0; // LowSrTuningOffset
    int offsetBar = 0;         // OffsetFreqBar (-800..800)
    std::string offsetText;    // FreqOffsetTxt
    bool inRange = false;      // the tuned frequency lies in the module's tuning range
    friend bool operator==(const FrequencyPlan&, const FrequencyPlan&) = default;
};

// The tuner frequency: |frequency - offset| with the "-" sign, frequency + offset with "+"; at low
// symbol rates moved below the carrier by 500 Hz per kS/s (800 Hz at 250 kS/s and below, except on
// kind 1), kept inside the tuning range; then corrected by the calibration.
FrequencyPlan PlanFrequency(const FrequencyRequest& request);

// The front-end gain (dB) estimated for a tuner frequency on the modules without an LNA read-out
// (kinds 1, 3 and 7); nullopt for the others.
std::optional<int> EstimatedFrontEndGainDb(uint8_t nimKind, int64_t tunerKhz);

} // namespace ondrel::frontend
