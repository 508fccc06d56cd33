// The tuning and search wiring: the tuning hooks, the tuning inputs and carrier search, and the presets
// that drive the tuning entries.
#include "app/wiring/area_wiring.h"

#include "app/areas.h"
#include "app/panels.h"
#include "app/window_link.h"

#include "app/presets.h"
#include "app/programme_list_area.h"
#include "app/programme_selection.h"
#include "frontend/carrier_search.h"
#include "frontend/dmdcfgmd_panel.h"
#include "frontend/front_end_init.h"
#include "frontend/front_panel_displays.h"
#include "frontend/lock_tracking.h"
#include "frontend/refresh_controls.h"
#include "frontend/search_controls.h"
#include "frontend/tuner_controls.h"
#include "frontend/tuner_handling.h"
#include "frontend/tuning_controls.h"
#include "frontend/tuning_inputs.h"
#include "hardware/demod.h"
#include "hardware/i2c_master.h"
#include "widgets/radio_group.h"
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

namespace ondrel::app {

// Each lambda follows the pointers in a when it runs, not here, which is why it can name areas
// that are made later. The hooks that use a.selection or a.programmeList may therefore run only
// after WireProgrammes, and those that use a.displays only after WireFrontEnd.
void WireTuningHooks(Areas& a, const Panels& p, WindowLink& w)
{
    // The tuning inputs and the carrier search. The hooks into the measurement and expert areas stay empty
    // until those areas exist; the programme areas are made further down.
    a.tuningView.memo = [&w](const std::string& line) { w.Memo1Add(line); };
    a.tuningView.windowShown = [&w] { return w.WindowShown(); };
    a.tuningView.showFrequency = [&a](const std::string& text) { a.displays->Frequency(text); };
    a.tuningView.showSymbolRate = [&a](const std::string& text) { a.displays->SymbolRate(text); };
    a.tuningView.ChangeVideoCodec = [&a] { a.selection->ChangeVideoCodec(); };
    a.tuningView.setProviderTxt = [&a](const std::string& text) {
        a.selection->ProviderTxt->setText(QString::fromStdString(text));
    };
    a.tuningView.setProgramRcvTxt = [&a](const std::string& text) {
        a.selection->ProgramRcvTxt->setText(QString::fromStdString(text));
    };
    // Tag 1 means on; any other value reads as off. The next hook writes that same 1, so the two
    // must change together.
    a.tuningView.autoPidButtonOn = [&a] { return a.programmeList->AutoPIDbtn->Tag() == 1; };
    // Sets the tag only; the handler for the switched button is a separate hook, which the caller
    // has to run itself.
    a.tuningView.switchAutoPidButtonOn = [&a] { a.programmeList->AutoPIDbtn->SetTag(1); };
    a.tuningView.ButtonGetPidSwitched = [&a] { a.programmeList->ButtonGetPidSwitched(); };
    // Focus moves only while the decoding panel is visible; otherwise the call does nothing.
    a.tuningView.focusAutoPidButton = [&a, &p] {
        if (p.PanelDecodage->isVisible())
            a.programmeList->AutoPIDbtn->setFocus();
    };
    a.tuningView.streamReaderLedOn = [&a] { return a.programmeList->LedGetTSthreadON->Tag() == 1; };
    // Picks the lamp that stands for the lock asked about, then reads its state: LockLed::Fec, for
    // example, selects ledFEC and returns LampOn for it. The lamp is dereferenced right after the
    // switch, so a value added to LockLed needs its own case here. The measurement view takes this
    // hook over as well.
    a.tuningView.lockLedOn = [&a](frontend::LockLed led) {
        const frontend::RefreshControls& c = *a.refreshControls;
        const widgets::ImageLed* lamp = nullptr;
        switch (led) {
        case frontend::LockLed::CarrierLock: lamp = c.LedCar_lock; break;
        case frontend::LockLed::TimingLock: lamp = c.LedTimingLock; break;
        case frontend::LockLed::DefinitiveLock: lamp = c.LedLockDefinitif; break;
        case frontend::LockLed::Fec: lamp = c.ledFEC; break;
        case frontend::LockLed::ViterbiOrLdpc: lamp = c.LedViterbiOuLDPC; break;
        }
        return frontend::LampOn(*lamp);
    };
}

// Made in order of dependence: the carrier search takes the panel made first, and the tuning
// inputs take both. The tuner handling from WireFrontEnd must exist too, as it is dereferenced
// here.
void WireTuningAndSearch(Areas& a)
{
    a.dmdcfgmd = std::make_unique<frontend::DmdcfgmdPanel>(*a.demod, *a.tuningControls, a.tuningView);
    // Receives the FplugChoiceRg group itself rather than the whole set of tuner controls.
    a.carrierSearch = std::make_unique<frontend::CarrierSearch>(*a.demod, a.state, *a.tuningControls, *a.searchControls,
                                                               *a.tunerControls->FplugChoiceRg, *a.dmdcfgmd, a.tuningView);
    a.tuningInputs = std::make_unique<frontend::TuningInputs>(*a.demod, a.i2cMaster->gpio, a.state, *a.tuningControls,
                                                             *a.searchControls, *a.tunerControls, *a.tuner,
                                                             *a.carrierSearch, *a.dmdcfgmd, a.tuningView);
}

// Collects small hooks that each write one control, read one or run one handler, so Presets needs
// no pointer to the areas themselves. The tuning controls, search controls, tuner and tuning
// inputs must exist by the time a hook runs.
PresetTuningView WirePresets(Areas& a, const Panels& p)
{
    // The frequency and symbol-rate presets drive the tuning entries and their handlers.
    PresetTuningView presetView;
    presetView.keepItChecked = [&a] { return a.searchControls->KeepItcheckbox->isChecked(); };
    // The sign is kept as the button's caption, apart from the offset's digits, so a preset has to
    // set both.
    presetView.setOffsetSign = [&a](const std::string& sign) {
        a.tuningControls->OffsetSignBtn->setText(QString::fromStdString(sign));
    };
    presetView.setLnbOffsetText = [&a](const std::string& text) {
        a.tuningControls->MskLNBOffset->SetText(QString::fromStdString(text));
    };
    // Writes the entry's text only. The handler that acts on it is the separate frequencyChange
    // hook; the symbol rate is split in the same way.
    presetView.setFrequencyText = [&a](const std::string& text) {
        a.tuningControls->mskFrequency->SetText(QString::fromStdString(text));
    };
    presetView.frequencyChange = [&a] { a.tuningInputs->mskFrequencyChange(); };
    // In Qt, setChecked emits toggled only when the state really changes, so setting the same
    // state again triggers nothing.
    presetView.setDoppler = [&a](bool on) { a.searchControls->DopplerCheckbox->setChecked(on); };
    presetView.setFplugItem = [&a](int item) { a.tunerControls->FplugChoiceRg->SetItemIndex(item); };
    // Lets the caller see whether the LNB group is enabled; setLnbItem itself makes no such check.
    presetView.lnbEnabled = [&a] { return a.tuningControls->RgLNB->isEnabled(); };
    presetView.setLnbItem = [&a](int item) { a.tuningControls->RgLNB->SetItemIndex(item); };
    presetView.setTone22kItem = [&a](int item) { a.tuningControls->Rg22kHz->SetItemIndex(item); };
    presetView.readBackBandwidth = [&a] { a.tuner->ReadBackBandwidthByKind(); };
    presetView.setSymbolRateText = [&a](const std::string& text) {
        a.tuningControls->mskSymbolRate->SetText(QString::fromStdString(text));
    };
    presetView.symbolRateChange = [&a] { a.tuningInputs->mskSymbolRateChange(); };
    // The copy has to be taken before the move below, which leaves presetView's hooks in an
    // unspecified state.
    const PresetTuningView stationTuning = presetView; // a message and a memory write the same controls
    a.presets = std::make_unique<Presets>(a.state, p.PanelCommandesTuner, p.OscarPanel, std::move(presetView));
    return stationTuning;
}

} // namespace ondrel::app
