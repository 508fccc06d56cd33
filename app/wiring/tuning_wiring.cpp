// The tuning and search wiring: the tuning hooks, the tuning inputs and carrier search, and the presets
// that drive the tuning entries.
#include "app/main_window.h"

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

void MainWindow::WireTuningHooks()
{
    // The tuning inputs and the carrier search. The hooks into the measurement and expert areas stay empty
    // until those areas exist; the programme areas are made further down.
    tuningView_.memo = [this](const std::string& line) { Memo1Add(line); };
    tuningView_.windowShown = [this] { return windowShown_; };
    tuningView_.showFrequency = [this](const std::string& text) { displays_->Frequency(text); };
    tuningView_.showSymbolRate = [this](const std::string& text) { displays_->SymbolRate(text); };
    tuningView_.ChangeVideoCodec = [this] { selection_->ChangeVideoCodec(); };
    tuningView_.setProviderTxt = [this](const std::string& text) {
        selection_->ProviderTxt->setText(QString::fromStdString(text));
    };
    tuningView_.setProgramRcvTxt = [this](const std::string& text) {
        selection_->ProgramRcvTxt->setText(QString::fromStdString(text));
    };
    tuningView_.autoPidButtonOn = [this] { return programmeList_->AutoPIDbtn->Tag() == 1; };
    tuningView_.switchAutoPidButtonOn = [this] { programmeList_->AutoPIDbtn->SetTag(1); };
    tuningView_.ButtonGetPidSwitched = [this] { programmeList_->ButtonGetPidSwitched(); };
    tuningView_.focusAutoPidButton = [this] {
        if (PanelDecodage->isVisible())
            programmeList_->AutoPIDbtn->setFocus();
    };
    tuningView_.streamReaderLedOn = [this] { return programmeList_->LedGetTSthreadON->Tag() == 1; };
    tuningView_.lockLedOn = [this](frontend::LockLed led) {
        const frontend::RefreshControls& c = *refreshControls_;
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

void MainWindow::WireTuningAndSearch()
{
    dmdcfgmd_ = std::make_unique<frontend::DmdcfgmdPanel>(*demod_, *tuningControls_, tuningView_);
    carrierSearch_ = std::make_unique<frontend::CarrierSearch>(*demod_, state_, *tuningControls_, *searchControls_,
                                                               *tunerControls_->FplugChoiceRg, *dmdcfgmd_, tuningView_);
    tuningInputs_ = std::make_unique<frontend::TuningInputs>(*demod_, i2cMaster_->gpio, state_, *tuningControls_,
                                                             *searchControls_, *tunerControls_, *tuner_,
                                                             *carrierSearch_, *dmdcfgmd_, tuningView_);
}

PresetTuningView MainWindow::WirePresets()
{
    // The frequency and symbol-rate presets drive the tuning entries and their handlers.
    PresetTuningView presetView;
    presetView.keepItChecked = [this] { return searchControls_->KeepItcheckbox->isChecked(); };
    presetView.setOffsetSign = [this](const std::string& sign) {
        tuningControls_->OffsetSignBtn->setText(QString::fromStdString(sign));
    };
    presetView.setLnbOffsetText = [this](const std::string& text) {
        tuningControls_->MskLNBOffset->SetText(QString::fromStdString(text));
    };
    presetView.setFrequencyText = [this](const std::string& text) {
        tuningControls_->mskFrequency->SetText(QString::fromStdString(text));
    };
    presetView.frequencyChange = [this] { tuningInputs_->mskFrequencyChange(); };
    presetView.setDoppler = [this](bool on) { searchControls_->DopplerCheckbox->setChecked(on); };
    presetView.setFplugItem = [this](int item) { tunerControls_->FplugChoiceRg->SetItemIndex(item); };
    presetView.lnbEnabled = [this] { return RgLNB->isEnabled(); };
    presetView.setLnbItem = [this](int item) { RgLNB->SetItemIndex(item); };
    presetView.setTone22kItem = [this](int item) { Rg22kHz->SetItemIndex(item); };
    presetView.readBackBandwidth = [this] { tuner_->ReadBackBandwidthByKind(); };
    presetView.setSymbolRateText = [this](const std::string& text) {
        tuningControls_->mskSymbolRate->SetText(QString::fromStdString(text));
    };
    presetView.symbolRateChange = [this] { tuningInputs_->mskSymbolRateChange(); };
    const PresetTuningView stationTuning = presetView; // a message and a memory write the same controls
    presets_ = std::make_unique<Presets>(state_, PanelCommandesTuner, OscarPanel, std::move(presetView));
    return stationTuning;
}

} // namespace ondrel::app
