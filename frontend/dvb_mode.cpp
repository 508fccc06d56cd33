/*
 * Decides the DVB mode from either of two sources; the text must match in full, so "DVB-S2" does
 * not count as "DVB-S", and with the radio on 'Auto' the reported text alone decides.
 */
#include "frontend/dvb_mode.h"

#include "frontend/search_controls.h"

#include <QLabel>
#include <QString>

namespace ondrel::frontend {

bool DvbS2Mode(const QString& demodState, int dvbModeItem)
{
    return demodState == "DVB-S2" || dvbModeItem == DvbModeDvbS2;
}

bool DvbS2Mode(const SearchControls& search)
{
    return DvbS2Mode(search.DemodStateTxt->text(), search.DVBmodeRg->ItemIndex());
}

bool DvbSMode(const QString& demodState, int dvbModeItem)
{
    return dvbModeItem == DvbModeDvbS || demodState == "DVB-S";
}

bool DvbSMode(const SearchControls& search)
{
    return DvbSMode(search.DemodStateTxt->text(), search.DVBmodeRg->ItemIndex());
}

} // namespace ondrel::frontend
