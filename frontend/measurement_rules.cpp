/*
 * Turns raw measurements into the values, texts and choices the displays show, without touching
 * hardware or controls. CnReadingOf picks the reading from the mode and module, and that choice
 * steers the correction, the text and the meter functions, which take the C/N in tenths of a dB.
 * The remaining functions stand alone and cover the margin, the RF level, the gain bar ends and
 * the error counts. Where a value may be unknown or should stay unchanged, an empty optional says
 * so.
 */
#include "frontend/measurement_rules.h"

#include "frontend/frequency_plan.h"
#include "frontend/nim_kinds.h"

#include <algorithm>
#include <cstdio>

namespace ondrel::frontend {

namespace {

std::string Format(const char* format, double value)
{
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// The argument's type picks the overload, so the format has to match it: %.1f with a double, %lld
// with a 64-bit integer. A mismatch would be undefined behaviour in snprintf.
std::string Format(const char* format, int64_t value)
{
    char text[32];
    std::snprintf(text, sizeof text, format, static_cast<long long>(value));
    return text;
}

} // namespace

CnReading CnReadingOf(bool dvbS2, uint8_t nimKind)
{
    if (dvbS2)
        return IsStv0910Kind(nimKind) ? CnReading::DvbS2Stv0910 : CnReading::DvbS2;
    return IsStv0910Kind(nimKind) ? CnReading::DvbSStv0910 : CnReading::DvbS;
}

int32_t CorrectedCnTenths(CnReading reading, int32_t cnTenths, uint8_t agc2Reference, uint8_t modcod,
                          uint32_t symbolRate)
{
    if (reading != CnReading::DvbS2 || agc2Reference != 87)
        return cnTenths;
    // The MODCOD test comes first, so above 17 the symbol rate plays no part: 180 tenths at MODCOD
    // 18 become 150. At MODCOD 10 and 500,000 S/s, 107 tenths become 100.
    if (modcod > 17)
        return static_cast<int32_t>(RoundToEven(cnTenths / 1.2));
    if (symbolRate < 1'000'000)
        return static_cast<int32_t>(RoundToEven(cnTenths / 1.07));
    return cnTenths;
}

std::string CnText(CnReading reading, int32_t cnTenths)
{
    const double db = cnTenths / 10.0;
    switch (reading) {
    case CnReading::DvbS2Stv0910: return Format("%.1fdB", db);
    // 14 tenths give "1.4 dB" and 15 give "2 dB". Halves go to even, so 25 tenths also give "2
    // dB".
    case CnReading::DvbS2: return cnTenths < 15 ? Format("%.1f dB", db) : Format("%lld dB", RoundToEven(db));
    case CnReading::DvbSStv0910: return cnTenths < 150 ? Format("%.1fdB", db) : Format("%llddB", RoundToEven(db));
    case CnReading::DvbS: break;
    }
    // Reached only by the DvbS reading, whose limit is 1.0 dB: 9 tenths give "0.9 dB", 10 give "1
    // dB".
    return cnTenths < 10 ? Format("%.1f dB", db) : Format("%lld dB", RoundToEven(db));
}

double CnMeterValue(CnReading reading, int32_t cnTenths)
{
    const double db = cnTenths / 10.0;
    const bool dvbS2 = reading == CnReading::DvbS2Stv0910 || reading == CnReading::DvbS2;
    return dvbS2 ? db : static_cast<double>(RoundToEven(db));
}

bool CnMeterRangeFollows(CnReading reading, bool readOk)
{
    switch (reading) {
    case CnReading::DvbS2Stv0910: return readOk;
    case CnReading::DvbS2: return false;
    default: return true;
    }
}

std::optional<double> CnMeterMaximum(int32_t cnTenths)
{
    if (cnTenths >= 160)
        return 45.0;
    if (cnTenths < 150)
        return 15.0;
    // Between 150 and 159 tenths the caller keeps the present maximum, so a C/N wavering around
    // one limit does not make the scale jump back and forth.
    return std::nullopt;
}

MarginDisplay MarginOf(bool fecKnown, bool cnNeededKnown, bool dvbS2, int32_t cnTenths, double cnNeeded)
{
    MarginDisplay m;
    if (!fecKnown) {
        if (dvbS2)
            m.vber = MarginDisplay::Vber::Hide;
        return m;
    }
    if (!cnNeededKnown)
        return m;
    const double c = cnTenths / 10.0;
    m.needShown = true;
    if (c >= cnNeeded) {
        // With 123 tenths and a need of 10.0 the margin of 2.3 gives "D2"; a C/N exactly at the
        // need gives "D0". In DVB-S `vber` stays Keep here, whereas below the need the gauge is
        // shown in both modes.
        m.report = Format("D%lld", RoundToEven(c - cnNeeded));
        if (dvbS2)
            m.vber = MarginDisplay::Vber::ShowGauge;
    } else {
        m.badIcon = true;
        m.vber = MarginDisplay::Vber::ShowGauge;
    }
    return m;
}

int RfDisplayCorrection(uint8_t nimKind)
{
    switch (nimKind) {
    case 3: return -13;
    case 5: return -9;
    case 6: return 1;
    case 7: return 11;
    default: return -8;
    }
}

int RfLevelDbm(uint8_t nimKind, int32_t agc1LevelTenths, uint16_t agc1Integrator,
               std::optional<int32_t> agc2GainTenths)
{
    // For kind 5 a level of 400 tenths gives -40 + 9 = -31 dBm. With the integrator at 5 and an
    // AGC2 gain of -123 tenths, rounded to -12, the result is -43; with the integrator at 11 it
    // stays -31. A missing gain counts as 0.
    const double g1 = -agc1LevelTenths / 10.0 - RfDisplayCorrection(nimKind);
    const double g2 = agc2GainTenths ? static_cast<double>(RoundToEven(*agc2GainTenths / 10.0)) : 0.0;
    return static_cast<int>(RoundToEven(agc1Integrator <= 10 ? g1 + g2 : g1));
}

std::optional<GainBarEnds> AutoGainEnds(uint8_t nimKind)
{
    switch (nimKind) {
    case 1:
    case 4: return GainBarEnds{0, 8};
    case 3: return GainBarEnds{2, 14};
    default: return std::nullopt;
    }
}

uint32_t LdpcErrorCount(uint8_t nimKind, uint8_t high, uint8_t low)
{
    // Only the STV0910 kinds use the high byte: 1 and 4 give 260. On the others a low byte of 255
    // gives 5100.
    return IsStv0910Kind(nimKind) ? uint32_t{high} * 256 + low : uint32_t{low} * 20;
}

// The product is formed in 64 bits because a large count times 100 would wrap in 32, and it is
// capped before the cast to int. 3240 errors give 50; from 6480 the gauge stays at 100.
int LdpcErrorGauge(uint32_t count) { return static_cast<int>(std::min<uint64_t>(100, uint64_t{count} * 100 / 6480)); }

std::optional<std::string> ErrorSourceName(bool dvbS2, int source)
{
    // "-------" has seven dashes, "------" six.
    static constexpr const char* dvbS[] = {"bit errors",     "Viterbi err",    "Rdsolo bit err", "RdSolo Byte er",
                                           "-------",        "bit ~BER",       "Byte~BER",       "bit BER",
                                           "ByteBER",        "packet errv",    "packet err#",    "-------",
                                           "TS error count", "TS FIFO",        "-------",        "packet rate"};
    static constexpr const char* dvbS2Names[] = {"------",     "LDPC err",      "BCH errors",      "BCH err flag",
                                                 "Frame rate", "BBH header err", "Packet Errors",  "------",
                                                 "------",     "------",        "------",          "bad dfm+syncdUP",
                                                 "TS error count", "TS FIFO",   "Frame7 DFL",      "packet rate"};
    // Both tables have 16 entries, so this test must come before they are indexed.
    if (source < 0 || source > 15)
        return std::nullopt;
    return dvbS2 ? dvbS2Names[source] : dvbS[source];
}

} // namespace ondrel::frontend
