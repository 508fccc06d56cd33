#pragma once
// What a simulated carrier is made of, by the broadcast standards: the DVB-S2 MODCODs (modulation, code
// rate, the Es/N0 a quasi-error-free reception needs, BCH payload of a long and a short frame) and the
// DVB-S code rates, with the useful bit rate each gives at a symbol rate.
#include <complex>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace ondrel::sim {

enum class Modulation : uint8_t { Qpsk, Psk8, Apsk16, Apsk32 };

struct Modcod {
    Modulation modulation;
    uint8_t numerator, denominator;
    double esN0Db;          // ideal Es/N0 for quasi-error-free reception (EN 302 307, AWGN, long frames)
    uint32_t kbchLong;      // BCH payload of a long (64800-bit) frame
    uint32_t kbchShort;     // of a short (16200-bit) frame; 0 where the rate has none
};

// MODCOD 1 to 28; nothing for other numbers.
std::optional<Modcod> ModcodOf(int number);
// The MODCOD of a modulation and code rate ("3/4" with QPSK is 7); nothing when there is none.
std::optional<int> ModcodNumber(Modulation modulation, std::string_view rate);
uint8_t BitsPerSymbol(Modulation modulation);

// The DVB-S code rates, in the order of the puncture-rate register's bits: 1/2, 2/3, 3/4, 5/6, 6/7, 7/8.
struct DvbSRate {
    uint8_t numerator, denominator;
    double cnDb;       // the C/N the receiver is told this rate needs
    uint8_t vitcurpun; // how the Viterbi decoder reports the rate it found
};
inline constexpr int DvbSRateCount = 6;
const DvbSRate& DvbSRateAt(int index);
// The index (0 to 5) of a rate written "3/4"; nothing for another text.
std::optional<int> DvbSRateIndex(std::string_view rate);

// The symbol points of a MODCOD's modulation (the APSK ring ratios of its code rate), scaled to a mean
// energy of 1. DVB-S uses QPSK.
std::vector<std::complex<double>> ConstellationOf(const Modcod& modcod);

// Useful transport-stream bit rates, in bit/s. DVB-S2: symbol rate x (Kbch - 80 header bits) / symbols
// of a physical-layer frame (header, data slots, pilot blocks). DVB-S: symbol rate x 2 x code rate x
// 188 / 204.
double DvbS2UsefulBitRate(uint32_t symbolRate, const Modcod& modcod, bool shortFrames, bool pilots);
double DvbSUsefulBitRate(uint32_t symbolRate, const DvbSRate& rate);

} // namespace ondrel::sim
