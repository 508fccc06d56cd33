#pragma once
// A carrier on the simulated board's antenna inputs, as a scenario gives it ([carrierN] sections; keys in
// sim/README.md). The defaults are the built-in board's carrier: DVB-S2 QPSK 3/4 at 250,000 S/s on
// 1,255,000 kHz at input A.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace ondrel::sim {

struct CarrierSetup {
    int index = 0;                     // N of its [carrierN] section
    int bridge = 0;                    // the bridge whose inputs receive it
    char input = 'A';                  // 'A' or 'B'
    uint32_t frequencyKhz = 1'255'000; // at the tuner input (after the LNB)
    uint32_t symbolRate = 250'000;     // S/s
    bool dvbs2 = true;
    int modcod = 7;                    // DVB-S2: 1 to 28
    int dvbsRate = 2;                  // DVB-S: index of 1/2, 2/3, 3/4, 5/6, 6/7, 7/8
    std::string codeRate;              // as the scenario gave it, until FinishCarrier takes it
    bool shortFrames = false;
    bool pilots = true;
    double rolloff = 0.35;             // 0.35, 0.25 or 0.20
    double cnDb = 12.0;
    double levelDbm = -50.0;
    int lnbVolts = 0;                  // the LNB supply the input must give: 0 (none), 13 or 18
    bool tone = false;                 // the 22 kHz tone the input must carry
    bool anyTone = false;              // the tone makes no difference to it (`tone = any`)
    std::string tsFile;                // its transport stream; empty: the built-in clip
    // What the demodulator's timing and equaliser show while locked to it.
    int32_t timingOffset = 0;          // S/s: its symbol clock off the nominal rate (TMGREG)
    int16_t timingLock = 4096;         // TMGLOCK1/0
    // Equaliser coefficients, I then Q of taps 1 to 8 (EQUAI1/EQUAQ1 ... EQUAI8/EQUAQ8).
    std::array<int8_t, 16> equaliser = {1, 0, -2, 1, 4, -2, 30, 6, 8, -3, -3, -2, 2, 1, -1, 0};
    bool iqSwapped = false;            // its spectrum arrives inverted (FECM bit 0)
    // Changes in time, counted in microseconds from the board's start: spans off the air, and C/N steps
    // (from its time on, the C/N is the step's), both in time order.
    struct Outage {
        int64_t start = 0;
        int64_t length = 0;
    };
    struct CnStep {
        int64_t at = 0;
        double cnDb = 0;
    };
    std::vector<Outage> outages;
    std::vector<CnStep> cnSteps;

    // Bit rate of the transport stream it carries.
    double usefulBitRate() const;
    // The C/N from which the FEC decodes without error (dB).
    double thresholdDb() const;
    // On the air `sinceStart` microseconds after the board's start, and its C/N then.
    bool onAirAt(int64_t sinceStart) const;
    double cnDbAt(int64_t sinceStart) const;
    // The first time after `sinceStart` at which it changes (goes off or on the air, a C/N step); -1: none.
    int64_t nextChangeAfter(int64_t sinceStart) const;
};

// Takes one key of a [carrierN] section; false with `error` set when the key is unknown or its value is
// not acceptable. `directory` completes a relative ts_file.
bool SetCarrierKey(CarrierSetup& carrier, const std::string& name, const std::string& value,
                   const std::string& directory, std::string& error);

// Settles what only the whole section can tell: the code rate against the standard (DVB-S "3/4"; DVB-S2
// "3/4" for QPSK or with its modulation, "8PSK 3/4"), a MODCOD whose rate has no short frame. Empty when
// the carrier is acceptable, else the reason.
std::string FinishCarrier(CarrierSetup& carrier);

} // namespace ondrel::sim
