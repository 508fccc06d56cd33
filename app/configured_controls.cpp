// The configuration file's values applied to the window's controls, one step of start-up each, and the
// tuners of the module's kind initialised; start-up (app/main_window.cpp) holds the order of the steps.
#include "app/main_window.h"

#include "app/image_switch.h"
#include "app/layout/window_layout.h"
#include "app/layout/window_texts.h"
#include "app/messages/station_messages.h"
#include "app/presets.h"
#include "app/reports/picture_reports.h"
#include "app/reports/reception_reports.h"
#include "app/stream_controls.h"
#include "frontend/agc_references.h"
#include "frontend/carrier_loop.h"
#include "frontend/carrier_search.h"
#include "frontend/expert_controls.h"
#include "frontend/expert_registers.h"
#include "frontend/refresh_controls.h"
#include "frontend/search_controls.h"
#include "frontend/tuner_controls.h"
#include "frontend/tuner_handling.h"
#include "frontend/tuning_controls.h"
#include "frontend/tuning_inputs.h"
#include "widgets/radio_group.h"

#include "frontend/front_end_init.h"
#include "frontend/nim_kinds.h"
#include "hardware/demod.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

namespace ondrel::app {

void MainWindow::ApplyConfiguredCaptions()
{
    // The window title and the English captions, then the captions of the file: the preset buttons and the
    // station's texts.
    layout_->ShowCallSign(configRead_.Step4Captions.OM_ID);
    layout_->LangueChangeGB(state_.NimKind);
    for (const auto& [name, text] : configRead_.Step4Captions.captions) {
        presets_->SetCaption(name, text);
        reports_->SetCaption(name, text);
    }
}

void MainWindow::ApplyConfiguredSwitches()
{
    // In the file's order, each with its log lines in place: the stream outputs' crossing, the search
    // switches, the web and recording switches, the stream error bit, the expert view, the position (set by
    // the read) and the video mode, whose zoom radio lays the window out when its item moves.
    const ConfigStep7Switches& step = configRead_.Step7Switches;
    ApplyConfiguredTsCrossing();
    ApplyConfiguredSearchSwitches();
    if (step.WebOn)
        pictures_->ApplyConfiguredChoixImage(step.ChoixImageIndex);
    reports_->ApplyWebSwitch(step.WebOn);
    streamControls_->Outputs().SetRecordSwitch(step.RecordOn);
    streamControls_->Outputs().imgRecordClick();
    for (const std::string& line : step.tsErrorBitMemo)
        Memo1Add(line);
    ApplyConfiguredTsErrorBit();
    refreshControls_->ExpertOnOff->SetTag(step.ExpertOn ? 1 : 0);
    for (const std::string& line : step.positionMemo)
        Memo1Add(line);
    if (step.videoMode)
        layout_->RgAffichage->SetItemIndex(step.videoMode->RgAffichageIndex);
}

void MainWindow::ApplyConfiguredBasebandGain()
{
    const ConfigStep11BasebandGain& gain = configRead_.Step11BasebandGain;
    if (gain.apply) {
        tunerControls_->CboxBBgain->SetChecked(gain.CboxBBgainChecked);
        if (gain.TbarBaseBandGainPosition) {
            tunerControls_->TbarBaseBandGain->SetPosition(*gain.TbarBaseBandGainPosition);
            switch (gain.setter) {
            case BasebandGainSetter::STV6110: tuner_->setSTV6110BaseBandGain(); break;
            case BasebandGainSetter::STB6100: tuner_->setSTB6100BaseBandGain(); break;
            case BasebandGainSetter::STV6111: tuner_->setSTV6111BaseBandGain(); break;
            case BasebandGainSetter::STV6120: tuner_->setSTV6120BaseBandGain(); break;
            case BasebandGainSetter::None: break;
            }
            if (gain.thenSetTScroise)
                expert_->SetTScroise();
        }
    }
    if (gain.disableCboxBBgain) {
        tunerControls_->CboxBBgain->SetChecked(false);
        tunerControls_->CboxBBgain->setEnabled(false);
    }
}

void MainWindow::ApplyConfiguredSearchSwitches()
{
    // Each box or radio that changes runs its handler: the symbol rate entry again, a search start.
    const ConfigStep7Switches& step = configRead_.Step7Switches;
    for (QCheckBox* box : {tuningControls_->autoPllCorrQPSK, tuningControls_->AutoPllCorrQPSK2,
                           tuningControls_->Autopllcorr8PSK, tuningControls_->AutopllcorrAPSK})
        box->setChecked(step.PllCorrectionOn);
    tuningControls_->WideSRScan->setChecked(step.WideSRScan);
    tuningControls_->RgSRfix->SetItemIndex(step.RgSRfixIndex);
}

void MainWindow::ApplyConfiguredModes()
{
    const ConfigStep8Modes& step = configRead_.Step8Modes;
    for (const int index : step.Select2ModRgIndices)
        searchControls_->Select2ModRg->SetItemIndex(index);
    for (const int index : step.DVBmodeRgIndices)
        searchControls_->DVBmodeRg->SetItemIndex(index);
    messages_->AutoMsgConfigChk->SetChecked(step.AutoMsgConfigChk);
    if (step.EnableRgLNB)
        RgLNB->SetEnabled(true);
}

void MainWindow::ApplyConfiguredSymbolRate()
{
    if (!configRead_.Step12SymbolRate)
        return;
    const ConfigStep12SymbolRate& step = *configRead_.Step12SymbolRate;
    tuningControls_->mskSymbolRate->SetText(QString::fromStdString(step.mskSymbolRateText));
    tuningControls_->LowSRcheck->setChecked(step.LowSRcheck);
    tuningInputs_->LowSRonoff();
}

void MainWindow::ApplyConfiguredTsCrossing()
{
    expertControls_->TScroiseBtn->SetSwitchOn(configRead_.Step7Switches.TScroiseOn);
    expert_->SetTScroise();
}

void MainWindow::ApplyConfiguredTsErrorBit()
{
    const ConfigStep7Switches& step = configRead_.Step7Switches;
    if (!step.RgTSerrorBitIndex)
        return; // a bad value: logged by the read, the bit stays
    // A new item runs the handler; the item already shown is written once all the same.
    if (expertControls_->RgTSerrorBit->ItemIndex() != *step.RgTSerrorBitIndex)
        expertControls_->RgTSerrorBit->SetItemIndex(*step.RgTSerrorBitIndex);
    else
        expert_->RgTSerrorBitClick();
}

void MainWindow::ApplyConfiguredDecoder()
{
    carrierSearch_->DVBmodeRgClick();
    // The read-backs of the expert panels.
    expert_->getViterbiConfig();
    expert_->getSTV0903AGC1betaAndPWM();
    agcReferences_->getSTV0903AGC1Ref();
    expert_->getSTV0903AGC2Coef();
    expert_->getAGC1Speed();
    expert_->getIQCompensationState();
    expert_->AfficheIQmode();
    carrierLoop_->GetSFRInit();
    carrierLoop_->GetSFRUp();
    carrierLoop_->GetSFRLow();
    carrierLoop_->GetCFRInc();
    expert_->GetKDIV78();
    expert_->GetVTH78();
    // A new configuration starts from a cold start.
    state_.ColdStartLockSeen = false;
    state_.WarmStartFlag = false;
    tuningInputs_->ShowMasterClock();
    if (state_.BoardEdition.Pro)
        tuner_->FplugChoiceRgClick();
}

void MainWindow::InitTunersOfKind()
{
    tuner_->SetGainBarByKind();
    tuner_->InitTunerByKind();
    agcReferences_->SetUpForKind(); // the push-pull box and the AGC1 reference of the kind
}

} // namespace ondrel::app
