#pragma once
// Addresses of the demodulator registers the register routines use. Per-path registers are given at
// their path-1 address (the STV0903/STV0913 register, the STV0910's P1_ register); the STV0910's path-2
// register sits 0x200 below. The build checks every address here against the register maps
// (regmaps/data/*.map): a name must be a register of at least one of them (the STV0910's under its P1_
// name, for a per-path one), at the same address in each map that has it; a constant named otherwise in
// the maps says how in its comment ("named NAME (CHIP, ...)").
#include <cstdint>

namespace ondrel::hw::demodreg {

// Global registers.
inline constexpr uint16_t MID = 0xF100;
inline constexpr uint16_t OUTCFG = 0xF11C;
inline constexpr uint16_t I2CRPT = 0xF12A;
inline constexpr uint16_t AGCRF1CFG = 0xF152;
inline constexpr uint16_t DISTXCTL = 0xF1A0; // STV0903 / STV0913: 22 kHz tone mode
inline constexpr uint16_t F22TX = 0xF1A9;    // STV0903 / STV0913: 22 kHz tone divider
inline constexpr uint16_t NCOARSE = 0xF1B3;
inline constexpr uint16_t NCOARSE1 = 0xF1B4;
inline constexpr uint16_t NCOARSE2 = 0xF1B5;
inline constexpr uint16_t SYNTCTRL = 0xF1B6;
// STV0910: the tone generators of its two paths (DISTXCFG: tone mode, DISTXF22: divider).
inline constexpr uint16_t P1_DISTXCFG = 0xF702;
inline constexpr uint16_t P1_DISTXF22 = 0xF706;
inline constexpr uint16_t P2_DISTXCFG = 0xF742;
inline constexpr uint16_t P2_DISTXF22 = 0xF746;
// STV0910: the carrier initialisation base of path 2.
inline constexpr uint16_t P2_CFRIBASE1 = 0xF244;
inline constexpr uint16_t P2_CFRIBASE0 = 0xF245;
inline constexpr uint16_t TSGENERAL = 0xF630;
inline constexpr uint16_t GENCFG = 0xFA86;
inline constexpr uint16_t TSTRES0 = 0xFF11;

// Per-path registers.
inline constexpr uint16_t IQCONST = 0xF400;
inline constexpr uint16_t NOSCFG = 0xF401;
inline constexpr uint16_t ISYMB = 0xF402;
inline constexpr uint16_t QSYMB = 0xF403;
inline constexpr uint16_t AGC1CFG = 0xF404;
inline constexpr uint16_t AGC1CN = 0xF406;
inline constexpr uint16_t IDCCOMP = 0xF408;
inline constexpr uint16_t QDCCOMP = 0xF409;
inline constexpr uint16_t POWERI = 0xF40A;
inline constexpr uint16_t POWERQ = 0xF40B;
inline constexpr uint16_t AGC1AMM = 0xF40C;
inline constexpr uint16_t AGC1QUAD = 0xF40D;
inline constexpr uint16_t DEMOD = 0xF410;
inline constexpr uint16_t DMDMODCOD = 0xF411;
inline constexpr uint16_t DSTATUS = 0xF412;
inline constexpr uint16_t DMDCFGMD = 0xF414;
inline constexpr uint16_t DMDCFG2 = 0xF415;
inline constexpr uint16_t DMDISTATE = 0xF416;
inline constexpr uint16_t DMDSTATE = 0xF41B;
inline constexpr uint16_t PLHMODCOD = 0xF424;
inline constexpr uint16_t AGC2O = 0xF42C;
inline constexpr uint16_t AGC2REF = 0xF42D;
inline constexpr uint16_t CARCFG = 0xF438;
inline constexpr uint16_t CARFREQ = 0xF43D;
inline constexpr uint16_t CARHDR = 0xF43E;
inline constexpr uint16_t CFRICFG = 0xF441;
inline constexpr uint16_t CFRUP1 = 0xF442;
inline constexpr uint16_t CFRUP0 = 0xF443;
inline constexpr uint16_t CFRIBASE1 = 0xF444;
inline constexpr uint16_t CFRIBASE0 = 0xF445;
inline constexpr uint16_t CFRLOW1 = 0xF446;
inline constexpr uint16_t CFRLOW0 = 0xF447;
inline constexpr uint16_t CFRINIT1 = 0xF448;
inline constexpr uint16_t CFRINIT0 = 0xF449;
inline constexpr uint16_t CFRINC1 = 0xF44A;
inline constexpr uint16_t CFRINC0 = 0xF44B;
inline constexpr uint16_t CFR2 = 0xF44C;
inline constexpr uint16_t CFR1 = 0xF44D;
inline constexpr uint16_t CFR0 = 0xF44E;
inline constexpr uint16_t LDI = 0xF44F;
inline constexpr uint16_t RTC = 0xF451;
inline constexpr uint16_t TMGTHRISE = 0xF453;
inline constexpr uint16_t TMGTHFALL = 0xF454;
inline constexpr uint16_t SFRINIT1 = 0xF45E;
inline constexpr uint16_t SFRINIT0 = 0xF45F;
inline constexpr uint16_t SFRUP1 = 0xF460;
inline constexpr uint16_t SFRUP0 = 0xF461;
inline constexpr uint16_t SFRLOW1 = 0xF462;
inline constexpr uint16_t SFRLOW0 = 0xF463;
inline constexpr uint16_t SFR3 = 0xF464;
inline constexpr uint16_t TMGREG2 = 0xF468;
inline constexpr uint16_t TMGLOCK1 = 0xF46B;
inline constexpr uint16_t TMGLOCK0 = 0xF46C;
inline constexpr uint16_t EQUALCFG = 0xF46F;
inline constexpr uint16_t EQUAI1 = 0xF470; // EQUAI1 ... EQUAI8 at 0xF470, 0xF472, ...
inline constexpr uint16_t EQUAQ1 = 0xF471; // EQUAQ1 ... EQUAQ8 at 0xF471, 0xF473, ...
inline constexpr uint16_t NOISE1 = 0xF48A; // named NOSDATA1 (STV0903), NNOSFRAME1 (STV0913, STV0910)
inline constexpr uint16_t NOISE0 = 0xF48B; // named NOSDATA0 (STV0903), NNOSFRAME0 (STV0913, STV0910)
inline constexpr uint16_t CAR2CFG = 0xF490;
inline constexpr uint16_t CAR3CFG = 0xF492;
inline constexpr uint16_t MODCODLST0 = 0xF4B0;
inline constexpr uint16_t TNRRF1 = 0xF4E9;
inline constexpr uint16_t TNRRF0 = 0xF4EA;
inline constexpr uint16_t TNRBW = 0xF4EB;
inline constexpr uint16_t FECM = 0xF533;
inline constexpr uint16_t VTH34 = 0xF536;
inline constexpr uint16_t VTH78 = 0xF539;
inline constexpr uint16_t VITCURPUN = 0xF53A;
inline constexpr uint16_t VERROR = 0xF53B;
inline constexpr uint16_t PRVIT = 0xF53C;
inline constexpr uint16_t VSTATUSVIT = 0xF53E;
inline constexpr uint16_t KDIV78 = 0xF545;
inline constexpr uint16_t PDELSTATUS1 = 0xF569;
inline constexpr uint16_t PDELSTATUS2 = 0xF56A;
inline constexpr uint16_t TSSTATEM = 0xF570;
inline constexpr uint16_t TSCFGH = 0xF572;
inline constexpr uint16_t TSCFGM = 0xF573;
inline constexpr uint16_t TSDIVN = 0xF579;
inline constexpr uint16_t TSSPEED = 0xF580;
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
inline constexpr uint16_t FBERCPT4 = 0xF5A8; // FBERCPT4 ... FBERCPT0 at 0xF5A8 ... 0xF5AC

// Signal measurements (per path).
inline constexpr uint16_t AGC1REF = 0xF407;
inline constexpr uint16_t AGCIQIN1 = 0xF40E; // AGC1 integrator, high byte first
inline constexpr uint16_t AGC2I1 = 0xF436;   // AGC2 integrator, high byte first
inline constexpr uint16_t NNOSDATAT1 = 0xF480; // STV0910 DVB-S noise reading, high byte first
inline constexpr uint16_t NNOSPLHT1 = 0xF484;  // DVB-S2 noise reading, high byte first
inline constexpr uint16_t NOSDATAT1 = 0xF488;  // STV0903/STV0913 DVB-S noise reading, high byte first

// Decoder set-up: per path...
inline constexpr uint16_t CORRELMANT = 0xF420;
inline constexpr uint16_t ACLC = 0xF439;
inline constexpr uint16_t BCLC = 0xF43A;
inline constexpr uint16_t RTCS2 = 0xF452;
inline constexpr uint16_t TMGOBS = 0xF46D;
inline constexpr uint16_t ACLC2S2Q = 0xF497;
inline constexpr uint16_t ACLC2S28 = 0xF498;
inline constexpr uint16_t ACLC2S216A = 0xF499;
inline constexpr uint16_t ACLC2S232A = 0xF49A;
inline constexpr uint16_t BCLC2S2Q = 0xF49C;
inline constexpr uint16_t BCLC2S28 = 0xF49D;
inline constexpr uint16_t BCLC2S216A = 0xF49E;
inline constexpr uint16_t BCLC2S232A = 0xF49F;
inline constexpr uint16_t DMDPLHSTAT = 0xF520;
inline constexpr uint16_t PDELCTRL1 = 0xF550;
inline constexpr uint16_t HYSTTHRESH = 0xF554;
// ...and global.
inline constexpr uint16_t STOPCLK2 = 0xF1C3;
inline constexpr uint16_t NBITER_NF9 = 0xFA08;  // STV0903/STV0913
inline constexpr uint16_t NBITER_NF15 = 0xFA0E; // STV0903/STV0913
inline constexpr uint16_t GAINLLR_NF9 = 0xFA48;
inline constexpr uint16_t GAINLLR_NF15 = 0xFA4E;
inline constexpr uint16_t LDPCERR1 = 0xFA96;
inline constexpr uint16_t LDPCERR0 = 0xFA97;
inline constexpr uint16_t BCHERR = 0xFA98;
inline constexpr uint16_t P2_NBITER_NF9 = 0xFAC8;  // STV0910
inline constexpr uint16_t P2_NBITER_NF15 = 0xFACE; // STV0910
// STV0910: path 2's further DVB-S2 carrier-loop coefficients.
inline constexpr uint16_t P2_ACLCS2 = 0xF23B;
inline constexpr uint16_t P2_BCLCS2 = 0xF23C;
inline constexpr uint16_t P2_ACLC2S216A = 0xF299;
inline constexpr uint16_t P2_ACLC2S232A = 0xF29A;
inline constexpr uint16_t P2_BCLC2S216A = 0xF29E;
inline constexpr uint16_t P2_BCLC2S232A = 0xF29F;

} // namespace ondrel::hw::demodreg
