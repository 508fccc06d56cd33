/*
 * Translates codes and register values of the demodulator into texts, C/N needs and loop presets.
 * The MODCOD functions share one grouping, ModulationOfModcod, whose limits must agree with the
 * rows of EsN0Table. Nothing here keeps state, so the calls can come in any order.
 */
#include "frontend/decoder_rules.h"

#include <cstdio>

namespace ondrel::frontend {

// Indexed by MODCOD - 1; the rows hold 11, 6, 6 and 5 entries.
const std::array<double, 28> EsN0Table = {
    -2.35, -1.24, -0.30, 1.00, 2.23, 3.10, 4.03, 4.68, 5.18, 6.20, 6.42, // QPSK 1/4 ... 9/10
    5.50,  6.62,  7.91,  9.35, 10.69, 10.98,                            // 8PSK 3/5 ... 9/10
    8.97,  10.21, 11.03, 11.61, 12.89, 13.13,                           // 16APSK 2/3 ... 9/10
    12.73, 13.64, 14.28, 15.69, 16.05,                                  // 32APSK 3/4 ... 9/10
};

std::string DvbSRateText(uint8_t codeRate)
{
    // Each nibble prints as one hex digit, so 0x34 gives "3/4" and the text always fits.
    char text[8];
    std::snprintf(text, sizeof text, "%x/%x", codeRate >> 4, codeRate & 0x0F);
    return text;
}

// 0 to 11 give 0, 12 to 17 give 1, 18 to 23 give 2, and everything higher gives 3.
int ModulationOfModcod(uint8_t modcod) { return modcod < 12 ? 0 : modcod < 18 ? 1 : modcod < 24 ? 2 : 3; }

std::optional<double> CnNeededOfModcod(uint8_t modcod, const std::array<double, 4>& modulationAdjustDb)
{
    if (modcod > EsN0Table.size())
        return std::nullopt;
    // MODCOD 0 has no table entry and would index before the start; it gets the QPSK adjustment
    // alone. MODCOD 13 reads entry 12, 6.62, and adds adjustment 1.
    const double esN0 = modcod == 0 ? 0.0 : EsN0Table[modcod - 1];
    return esN0 + modulationAdjustDb[ModulationOfModcod(modcod)];
}

std::string CnNeededText(double cnNeeded)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f dB", cnNeeded);
    return text;
}

const char* FrameSuffix(uint8_t frameType)
{
    static constexpr const char* suffixes[] = {"_L", "_LP", "_S", "_SP"};
    // Bit 1 chooses S over L and bit 0 adds the P; the mask keeps the index within the table.
    return suffixes[frameType & 3];
}

std::optional<RollOffFound> RollOffOf(uint8_t tmgobs)
{
    // The low six bits must match exactly; the top two then choose the entry: 0x52 gives "25".
    if ((tmgobs & 0x3F) != 0x12)
        return std::nullopt;
    static constexpr RollOffFound codes[] = {{"35", 0.35}, {"25", 0.25}, {"20", 0.20}, {"15", 0.15}};
    return codes[tmgobs >> 6];
}

LoopPresets LoopPresetsOf(uint8_t modcod, uint32_t symbolRate, uint8_t aclc)
{
    const int e = aclc & 0x0F;
    LoopPresets p;
    p.qpsk = e;
    const int below1M = symbolRate > 1'000'000 ? 10 : 12; // the bar of the modulation one below
    // The measured exponent serves the current modulation only above 4 Msymbols/s; below that 8PSK
    // and higher take fixed values. MODCOD 13 at 2,000,000 with aclc 0x27 gives qpsk 7, qpsk2 10
    // and psk8 8; at 5,000,000 psk8 becomes 7. Fields not assigned keep the defaults of
    // LoopPresets.
    switch (ModulationOfModcod(modcod)) {
    case 0: p.qpsk2 = e; break;
    case 1:
        p.qpsk2 = below1M;
        p.psk8 = symbolRate > 4'000'000 ? e : symbolRate > 100'000 ? 8 : 11;
        break;
    case 2:
        p.psk8 = below1M;
        p.apsk16 = symbolRate > 4'000'000 ? e : 10;
        break;
    default:
        p.apsk16 = below1M;
        p.apsk32 = symbolRate > 4'000'000 ? e : 10;
        break;
    }
    return p;
}

} // namespace ondrel::frontend
