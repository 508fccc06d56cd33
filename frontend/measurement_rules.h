#pragma once
// The rules of the measurement displays, from what was read: which C/N reading applies and how it is
// corrected, written and shown on the C/N meter; the margin over the C/N the code rate needs; the RF
// level in dBm and the automatic baseband gain; the LDPC error gauge; the error-counter sources. Pure.
// Round means the nearest integer, halves to even.
#include <cstdint>
#include <optional>
#include <string>

namespace ondrel::frontend {

// ---- C/N --------------------------------------------------------------------------------------------

// The C/N reading of the mode and module: the STV0910's or the STV0903/STV0913's, DVB-S2 or DVB-S.
enum class CnReading : uint8_t { DvbS2Stv0910, DvbS2, DvbSStv0910, DvbS };
CnReading CnReadingOf(bool dvbS2, uint8_t nimKind);

// The STV0903/STV0913 DVB-S2 reading at the AGC2 reference 87 reads high: divided by 1.2 above MODCOD 17
// (16APSK and 32APSK), else by 1.07 below 1,000,000 S/s; other readings and references are kept.
int32_t CorrectedCnTenths(CnReading reading, int32_t cnTenths, uint8_t agc2Reference, uint8_t modcod,
                          uint32_t symbolRate);

// The C/N label's text: tenths below the reading's limit ("%.1fdB" / "%.1f dB"), whole dB from it
// ("%ddB" / "%d dB"); the STV0910's DVB-S2 reading always in tenths.
std::string CnText(CnReading reading, int32_t cnTenths);
// The C/N meter's value: in tenths of dB for DVB-S2, whole dB for DVB-S.
double CnMeterValue(CnReading reading, int32_t cnTenths);
// Whether the meter's range follows the reading: not for the STV0903/STV0913 DVB-S2 reading; for the
// DVB-S readings also after a failed read.
bool CnMeterRangeFollows(CnReading reading, bool readOk);
// The meter's maximum for a C/N: 45 from 16.0 dB, 15 below 15.0 dB, unchanged between.
std::optional<double> CnMeterMaximum(int32_t cnTenths);

// What the margin display shows.
struct MarginDisplay {
    bool needShown = false;            // CNmustbeTxt and CNneededTxt
    std::optional<std::string> report; // ReportTxt ("D" + whole dB of margin) shown, or hidden
    bool badIcon = false;              // CNbadIcon
    enum class Vber : uint8_t { Keep, Hide, ShowGauge } vber = Vber::Keep; // GvberTxt (Hide: GgVber := 100)
    friend bool operator==(const MarginDisplay&, const MarginDisplay&) = default;
};
// The margin of the C/N over the need: nothing while no code rate is known (in DVB-S2 the error gauge
// goes back to 100 then) or while no need could be read; "D" + Round(c - need) from the need up; the
// bad-C/N icon below it. The error text follows its gauge whenever a need is compared.
MarginDisplay MarginOf(bool fecKnown, bool cnNeededKnown, bool dvbS2, int32_t cnTenths, double cnNeeded);

// ---- RF level and automatic gain --------------------------------------------------------------------

// The correction K (dB) of a module's RF display: 3 -> -13, 5 -> -9, 6 -> 1, 7 -> 11, others -8.
int RfDisplayCorrection(uint8_t nimKind);
// The RF level in dBm from the AGC1 level (tenths of dB) and, while the AGC1 integrator is at most 10
// (the input below the AGC1 range), the AGC2 gain (tenths; nothing when it could not be read).
int RfLevelDbm(uint8_t nimKind, int32_t agc1LevelTenths, uint16_t agc1Integrator,
               std::optional<int32_t> agc2GainTenths);

// The baseband gain bar's ends for the automatic gain: kinds 1 and 4 from 0 to 8, kind 3 from 2 to 14;
// other kinds have no automatic gain.
struct GainBarEnds {
    int low = 0;
    int high = 0;
};
std::optional<GainBarEnds> AutoGainEnds(uint8_t nimKind);
// The automatic gain's two questions: raise the gain (AGC2 above its threshold or AGC1 under its low
// offset + 100), then lower it (AGC1 above its high threshold).
constexpr bool RaiseBasebandGain(uint16_t agc1, uint16_t agc2, uint16_t agc2Threshold, uint16_t agc1LowOffset)
{
    return agc2 > agc2Threshold || agc1 < agc1LowOffset + 100;
}
constexpr bool LowerBasebandGain(uint16_t agc1, uint16_t agc1High) { return agc1 > agc1High; }

// ---- Error counts -----------------------------------------------------------------------------------

// The LDPC error count: the low byte x 20 on the STV0903/STV0913 (its counter is read and cleared), the
// 16-bit counter on the STV0910.
uint32_t LdpcErrorCount(uint8_t nimKind, uint8_t high, uint8_t low);
// The error gauge of a count: min(100, n x 100 div 6480).
int LdpcErrorGauge(uint32_t count);

// The short name Error1Text shows for counter source t (0 to 15) of the DVB-S or DVB-S2 group; nothing
// outside.
std::optional<std::string> ErrorSourceName(bool dvbS2, int source);

} // namespace ondrel::frontend
