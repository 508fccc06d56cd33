/*
 * Shows the code rate and the C/N it needs, and records that need in the receiver state.
 * ShowFecUnknown falls back on the rate chosen by hand and passes it to ShowCnNeededOfRate, which
 * parses the label's text.
 */
#include "frontend/fec_texts.h"

#include "frontend/cn_needed.h"
#include "frontend/dvb_mode.h"

#include <QLabel>
#include <QProgressBar>

namespace ondrel::frontend {

void ShowCnNeededOfRate(SearchControls& c, receiver::ReceiverState& state, std::string_view rate,
                        const std::function<void(const std::string&)>& memo)
{
    if (const std::optional<std::string> setting = CnSettingOfRate(rate))
        c.CNneededTxt->setText(QString::fromStdString(state.ConfigSettings.get(*setting).value_or("")));
    // Parsed from the label, so a rate without a setting uses the need already shown there.
    if (const std::optional<double> needed = CnNeededOfText(c.CNneededTxt->text().toStdString())) {
        state.CnNeeded = *needed;
        state.CnNeededKnown = true;
        c.CNmustbeTxt->show();
        c.CNneededTxt->show();
    } else {
        state.CnNeededKnown = false;
        if (memo)
            memo("error CNneeded");
    }
}

void ShowFecUnknown(SearchControls& c, receiver::ReceiverState& state,
                    const std::function<void(const std::string&)>& memo)
{
    c.FecTxt->setText(FecUnknownText);
    c.ReportTxt->hide();
    c.CNbadIcon->hide();
    const int item = c.FecSQPSKrg->ItemIndex();
    // Items 1 to 6 are the rates, so item 1 takes DvbSRates[0]; item 0 or no selection hides the
    // need.
    if (c.DVBmodeRg->ItemIndex() == DvbModeDvbS && item >= 1 && item <= 6) {
        c.FecTxt->setText(DvbSRates[item - 1]);
        ShowCnNeededOfRate(c, state, DvbSRates[item - 1], memo);
    } else {
        c.CNmustbeTxt->hide();
        c.CNneededTxt->hide();
    }
    c.GvberTxt->hide();
    c.GgVber->setValue(100);
}

} // namespace ondrel::frontend
