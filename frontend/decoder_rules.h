#pragma once
// The arithmetic of the decoder set-up: the MODCOD filter lists, the texts of what the decoder found
// (DVB-S code rate; DVB-S2 MODCOD, frame and pilots, roll-off), the C/N a MODCOD needs and the
// carrier-loop presets of a found modulation, and the loop-coefficient register values. Pure.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace ondrel::frontend {

// ---- MODCOD filter lists (MODCODLST0 ... MODCODLSTF) -----------------------------------------------

// What the stop writes: every MODCOD filtered but the few the search needs to see.
inline constexpr std::array<uint8_t, 16> StopModcodList = {0xFF, 0xF7, 0xFF, 0xFF, 0x3F, 0xFF, 0xFF, 0xBF,
                                                           0xFF, 0xFF, 0xBF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
// The full list of the STV0910, in register order. Its first register takes 0xFF as the other lists do.
inline constexpr std::array<uint8_t, 16> FullModcodListStv0910 = {0xFF, 0xFC, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                                                  0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0F};
// The full list of the STV0903/STV0913 as (register index, value), in the order written: 0 to 7, A, 8,
// 9, B to F.
inline constexpr std::array<std::pair<uint8_t, uint8_t>, 16> FullModcodListStv0903 = {{
    {0x0, 0xFF}, {0x1, 0xF0}, {0x2, 0xFF}, {0x3, 0xFF}, {0x4, 0xFF}, {0x5, 0xFF}, {0x6, 0xFF}, {0x7, 0x00},
    {0xA, 0x00}, {0x8, 0x00}, {0x9, 0x00}, {0xB, 0x00}, {0xC, 0x00}, {0xD, 0x00}, {0xE, 0xFF}, {0xF, 0xFF},
}};

// ---- What the decoder found -------------------------------------------------------------------------

// The DVB-S code rate as FecTxt shows it ("%x/%x" of its two digits: 0x34 -> "3/4").
std::string DvbSRateText(uint8_t codeRate);

// The ideal Es/N0 (dB) of MODCOD 1 to 28 (ETSI EN 302 307-1, table 13: QPSK 1/4 ... 32APSK 9/10).
extern const std::array<double, 28> EsN0Table;
// The modulation of a MODCOD as an index of the per-modulation adjustments: 0 QPSK (below 12), 1 8PSK
// (below 18), 2 16APSK (below 24), 3 32APSK.
int ModulationOfModcod(uint8_t modcod);
// The C/N a MODCOD needs: its Es/N0 (dummy frames, MODCOD 0, count as 0) plus the adjustment of its
// modulation; nothing for MODCOD 29 to 31, which have no Es/N0.
std::optional<double> CnNeededOfModcod(uint8_t modcod, const std::array<double, 4>& modulationAdjustDb);
// CNneededTxt: "%.2f dB".
std::string CnNeededText(double cnNeeded);

// The frame and pilot suffix of FrameType 0 to 3: "_L", "_LP", "_S", "_SP".
const char* FrameSuffix(uint8_t frameType);
// The roll-off from TMGOBS: when its bits 5-0 read 0x12, bits 7-6 give "35" (0.35), "25", "20" or "15".
struct RollOffFound {
    const char* text = "";
    double rollOff = 0;
};
std::optional<RollOffFound> RollOffOf(uint8_t tmgobs);

// The carrier-loop correction bars a long-frame DVB-S2 lock presets: QPSK always from ACLC's exponent e,
// the others by the modulation found and the symbol rate (S/s).
struct LoopPresets {
    std::optional<int> qpsk, qpsk2, psk8, apsk16, apsk32; // TBarPllcorrQPSK, ...QPSK2, ...8PSK, ...16APSK, ...32APSK
    friend bool operator==(const LoopPresets&, const LoopPresets&) = default;
};
LoopPresets LoopPresetsOf(uint8_t modcod, uint32_t symbolRate, uint8_t aclc);

// ---- Loop coefficients ------------------------------------------------------------------------------

// An ACLC register from its two bars: high x 16 + low; a BCLC register: high x 16 + 0x80 + low.
constexpr uint8_t AclcValue(int high, int low) { return static_cast<uint8_t>(high * 16 + low); }
constexpr uint8_t BclcValue(int high, int low) { return static_cast<uint8_t>(high * 16 + 0x80 + low); }

} // namespace ondrel::frontend
