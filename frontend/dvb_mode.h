#pragma once
// The DVB mode in force: the items of the "DVB mode" radio (DVBmodeRg), and the tests that decide from it
// and from the mode the demodulator reports (DemodStateTxt) whether DVB-S or DVB-S2 is being received.
// Both tests can hold at once: the radio on one mode while the demodulator reports the other.
class QString;

namespace ondrel::frontend {

class SearchControls;

// The items of DVBmodeRg.
inline constexpr int DvbModeDvbS = 0;  // 'DVB-S'
inline constexpr int DvbModeDvbS2 = 1; // 'DVB-S2'
inline constexpr int DvbModeAuto = 2;  // 'Auto'

// DemodStateTxt shows "DVB-S2" or DVBmodeRg is on 'DVB-S2'.
bool DvbS2Mode(const QString& demodState, int dvbModeItem);
bool DvbS2Mode(const SearchControls& search);
// DemodStateTxt shows "DVB-S" or DVBmodeRg is on 'DVB-S'.
bool DvbSMode(const QString& demodState, int dvbModeItem);
bool DvbSMode(const SearchControls& search);

} // namespace ondrel::frontend
