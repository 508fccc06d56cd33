#pragma once
// The demodulator registers the simulated carrier reads and answers, by their path-1 addresses (on the
// STV0910 the carrier is demodulated on path 2, whose registers sit 0x200 lower), and the chip facts the
// model needs from them: the master clock from the PLL, the tuners' low-pass filters, the 22 kHz tone
// generators. The board keeps its own addresses: it links no table of the receiver.
#include "demodulator.h"

#include <cstdint>
#include <vector>

namespace ondrel::sim::carrier_reg {

// Global registers.
inline constexpr uint16_t DISTXCTL = 0xF1A0;  // STV0903: tone / DiSEqC control (bits 1-0: 0 = continuous tone)
inline constexpr uint16_t NCOARSE = 0xF1B3;
inline constexpr uint16_t NCOARSE1 = 0xF1B4;
inline constexpr uint16_t NCOARSE2 = 0xF1B5;
inline constexpr uint16_t SYNTCTRL = 0xF1B6;
inline constexpr uint16_t P1_DISTXCFG = 0xF702; // STV0913, STV0910 path 1: tone mode (bits 1-0)
inline constexpr uint16_t P2_DISTXCFG = 0xF742; // STV0910 path 2
inline constexpr uint16_t LDPCERR1 = 0xFA96;
inline constexpr uint16_t LDPCERR0 = 0xFA97;

// Path registers (path-1 addresses).
inline constexpr uint16_t ISYMB = 0xF402;
inline constexpr uint16_t QSYMB = 0xF403;
inline constexpr uint16_t AGC1REF = 0xF407;
inline constexpr uint16_t POWERI = 0xF40A;
inline constexpr uint16_t POWERQ = 0xF40B;
inline constexpr uint16_t AGCIQIN1 = 0xF40E;
inline constexpr uint16_t AGCIQIN0 = 0xF40F;
inline constexpr uint16_t DMDMODCOD = 0xF411;
inline constexpr uint16_t DSTATUS = 0xF412;
inline constexpr uint16_t DMDCFGMD = 0xF414;
inline constexpr uint16_t DMDISTATE = 0xF416;
inline constexpr uint16_t DMDSTATE = 0xF41B;
inline constexpr uint16_t PLHMODCOD = 0xF424;
inline constexpr uint16_t AGC2REF = 0xF42D;
inline constexpr uint16_t AGC2I1 = 0xF436;
inline constexpr uint16_t AGC2I0 = 0xF437;
inline constexpr uint16_t CARCFG = 0xF438;
inline constexpr uint16_t CFRUP1 = 0xF442;
inline constexpr uint16_t CFRUP0 = 0xF443;
inline constexpr uint16_t CFRLOW1 = 0xF446;
inline constexpr uint16_t CFRLOW0 = 0xF447;
inline constexpr uint16_t CFR2 = 0xF44C;
inline constexpr uint16_t CFR1 = 0xF44D;
inline constexpr uint16_t CFR0 = 0xF44E;
inline constexpr uint16_t LDI = 0xF44F;
inline constexpr uint16_t SFRINIT1 = 0xF45E;
inline constexpr uint16_t SFRINIT0 = 0xF45F;
inline constexpr uint16_t SFRUP1 = 0xF460;
inline constexpr uint16_t SFRUP0 = 0xF461;
inline constexpr uint16_t SFRLOW1 = 0xF462;
inline constexpr uint16_t SFRLOW0 = 0xF463;
inline constexpr uint16_t SFR3 = 0xF464;
inline constexpr uint16_t SFR2 = 0xF465;
inline constexpr uint16_t SFR1 = 0xF466;
inline constexpr uint16_t SFR0 = 0xF467;
inline constexpr uint16_t TMGREG2 = 0xF468;
inline constexpr uint16_t TMGREG1 = 0xF469;
inline constexpr uint16_t TMGREG0 = 0xF46A;
inline constexpr uint16_t TMGLOCK1 = 0xF46B;
inline constexpr uint16_t TMGLOCK0 = 0xF46C;
inline constexpr uint16_t TMGOBS = 0xF46D;
inline constexpr uint16_t EQUAI1 = 0xF470; // EQUAI1, EQUAQ1, ... EQUAI8, EQUAQ8 up to 0xF47F
inline constexpr uint16_t EQUAQ8 = 0xF47F;
inline constexpr uint16_t NNOSDATAT1 = 0xF480;
inline constexpr uint16_t NNOSDATAT0 = 0xF481;
inline constexpr uint16_t NNOSPLHT1 = 0xF484;
inline constexpr uint16_t NNOSPLHT0 = 0xF485;
inline constexpr uint16_t NOSDATAT1 = 0xF488;
inline constexpr uint16_t NOSDATAT0 = 0xF489;
inline constexpr uint16_t NOISE1 = 0xF48A; // NOSDATA1 on the STV0903, NNOSFRAME1 on the others
inline constexpr uint16_t NOISE0 = 0xF48B;
inline constexpr uint16_t FECM = 0xF533;
inline constexpr uint16_t VITCURPUN = 0xF53A;
inline constexpr uint16_t VERROR = 0xF53B;
inline constexpr uint16_t PRVIT = 0xF53C;
inline constexpr uint16_t VSTATUSVIT = 0xF53E;
inline constexpr uint16_t PDELCTRL1 = 0xF550;
inline constexpr uint16_t PDELSTATUS1 = 0xF569;
inline constexpr uint16_t PDELSTATUS2 = 0xF56A;
inline constexpr uint16_t TSCFGH = 0xF572;
inline constexpr uint16_t TSSTATUS = 0xF581;
inline constexpr uint16_t TSBITRATE1 = 0xF583;
inline constexpr uint16_t TSBITRATE0 = 0xF584;
inline constexpr uint16_t ERRCTRL1 = 0xF598;
inline constexpr uint16_t ERRCNT12 = 0xF599;
inline constexpr uint16_t ERRCNT11 = 0xF59A;
inline constexpr uint16_t ERRCNT10 = 0xF59B;
inline constexpr uint16_t ERRCTRL2 = 0xF59C;
inline constexpr uint16_t ERRCNT22 = 0xF59D;
inline constexpr uint16_t ERRCNT21 = 0xF59E;
inline constexpr uint16_t ERRCNT20 = 0xF59F;

} // namespace ondrel::sim::carrier_reg

namespace ondrel::sim {

// The master clock (Hz) the chip's PLL makes from its registers (a snapshot of 0xF000-0xFFFF): on the
// STV0910 and STV0913, crystal x NCOARSE1 / (NCOARSE2 bits 2-0); on the STV0903, crystal x (NCOARSE + 1)
// / 4 with SYNTCTRL bit 5 set, / 6 without. 0 when the registers make no clock.
double MasterClockHz(DemodChip chip, int nimKind, const std::vector<uint8_t>& regs);

// The low-pass filter's cut-off (kHz) of the tuner of a module kind, from its registers (tuner 1 of the
// STV6120).
double TunerLowPassKhz(int nimKind, const std::vector<uint8_t>& tunerRegs);

} // namespace ondrel::sim
