#pragma once
// The demodulator's status and error-correction side: lock and stream status, the DVB-S code rate and
// the DVB-S2 MODCOD, the search mode, the Viterbi and packet error counters, the MODCOD list and the
// DVB-S puncture rates. Registers are those of the path in use unless a routine says otherwise.
//
// One transaction per register, in the order given; a failed access ends the routine with false and
// leaves the outputs not yet written as they were.
#include "hardware/demod.h"

#include <array>
#include <cstdint>
#include <string>

namespace ondrel::hw {

struct DemodStatus {
    uint8_t dmdState = 0;    // DMDSTATE
    uint8_t dStatus = 0;     // DSTATUS
    uint8_t vStatusVit = 0;  // VSTATUSVIT
    uint8_t pdelStatus1 = 0; // PDELSTATUS1, the last of three reads in a row
    uint8_t tsStatus = 0;    // TSSTATUS
    friend bool operator==(const DemodStatus&, const DemodStatus&) = default;
};
bool ReadDemodStatus(Demod& d, DemodStatus& status);

// VITCURPUN: the DVB-S code rate as two digits (0x12 ... 0x78), 0 when unknown.
bool ReadDvbSCodeRate(Demod& d, uint8_t& codeRate);
// PDELSTATUS2: MODCOD, frame flags and the MODCOD's name (empty for 29 to 31).
bool ReadModcod(Demod& d, uint8_t& modcod, uint8_t& frame, std::string& name);

// DMDISTATE bits 0-4.
bool ReadDemodSearchMode(Demod& d, uint8_t& mode);
// DMDISTATE := 0x1F (stop), then := mode and 0x1F.
bool WriteDemodSearchMode(Demod& d, uint8_t mode);
// The same on path 1 (0xF416) or path 2 (0xF216) of the demodulator, whatever the path in use.
bool WriteDemodSearchModePath1(Demod& d, uint8_t mode);
bool WriteDemodSearchModePath2(Demod& d, uint8_t mode);

// VERROR as a percentage.
bool ReadViterbiErrorRate(Demod& d, uint8_t& percent);
// ERRCTRL1 := c1, ERRCTRL2 := c2, then FBERCPT4 ... FBERCPT0 := 0.
bool WriteErrorCounterControl(Demod& d, uint8_t control1, uint8_t control2);
// ERRCNT12, 11, 10, then ERRCNT22, 20, 21: two 23-bit counters.
bool ReadErrorCounters(Demod& d, uint32_t& counter1, uint32_t& counter2);

// MODCODLST0 ... MODCODLSTF in ascending order.
bool WriteModcodList(Demod& d, const std::array<uint8_t, 16>& list);
bool ReadModcodList(Demod& d, std::array<uint8_t, 16>& list);

// PRVIT.
bool WritePunctureRates(Demod& d, uint8_t rates);
bool ReadPunctureRates(Demod& d, uint8_t& rates);

} // namespace ondrel::hw
