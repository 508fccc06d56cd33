// The configuration file's values applied to the window's controls, one step of start-up each, and the
// tuners of the module's kind initialised; start-up (app/window_start_up.cpp) calls them in their place.
#include "app/configured_controls.h"

#include "app/areas.h"
#include "app/window_link.h"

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

namespace {

void ApplyConfiguredTsCrossing(Areas& a)
{
    a.expertControls->TScroiseBtn->SetSwitchOn(a.configRead.Step7Switches.TScroiseOn);
    a.expert->SetTScroise();
}

void ApplyConfiguredSearchSwitches(Areas& a)
{
    // Each box or radio that changes runs its handler: the symbol rate entry again, a search start.
    const ConfigStep7Switches& step = a.configRead.Step7Switches;
    for (QCheckBox* box : {a.tuningControls->autoPllCorrQPSK, a.tuningControls->AutoPllCorrQPSK2,
                           a.tuningControls->Autopllcorr8PSK, a.tuningControls->AutopllcorrAPSK})
        box->setChecked(step.PllCorrectionOn);
    a.tuningControls->WideSRScan->setChecked(step.WideSRScan);
    a.tuningControls->RgSRfix->SetItemIndex(step.RgSRfixIndex);
}

void ApplyConfiguredTsErrorBit(Areas& a)
{
    const ConfigStep7Switches& step = a.configRead.Step7Switches;
    if (!step.RgTSerrorBitIndex)
        return; // a bad value: logged by the read, the bit stays
    // A new item runs the handler; the item already shown is written once all the same.
    if (a.expertControls->RgTSerrorBit->ItemIndex() != *step.RgTSerrorBitIndex)
        a.expertControls->RgTSerrorBit->SetItemIndex(*step.RgTSerrorBitIndex);
    else
        a.expert->RgTSerrorBitClick();
}

} // namespace

void ApplyConfiguredCaptions(Areas& a)
{
    // The window title and the English captions, then the captions of the file: the preset buttons and the
    // station's texts.
    a.layout->ShowCallSign(a.configRead.Step4Captions.OM_ID);
    a.layout->LangueChangeGB(a.state.NimKind);
    for (const auto& [name, text] : a.configRead.Step4Captions.captions) {
        a.presets->SetCaption(name, text);
        a.reports->SetCaption(name, text);
    }
}

void ApplyConfiguredSwitches(Areas& a, WindowLink& w)
{
    // In the file's order, each with its log lines in place: the stream outputs' crossing, the search
    // switches, the web and recording switches, the stream error bit, the expert view, the position (set by
    // the read) and the video mode, whose zoom radio lays the window out when its item moves.
    const ConfigStep7Switches& step = a.configRead.Step7Switches;
    ApplyConfiguredTsCrossing(a);
    ApplyConfiguredSearchSwitches(a);
    if (step.WebOn)
        a.pictures->ApplyConfiguredChoixImage(step.ChoixImageIndex);
    a.reports->ApplyWebSwitch(step.WebOn);
    a.streamControls->Outputs().SetRecordSwitch(step.RecordOn);
    a.streamControls->Outputs().imgRecordClick();
    for (const std::string& line : step.tsErrorBitMemo)
        w.Memo1Add(line);
    ApplyConfiguredTsErrorBit(a);
    a.refreshControls->ExpertOnOff->SetTag(step.ExpertOn ? 1 : 0);
    for (const std::string& line : step.positionMemo)
        w.Memo1Add(line);
    if (step.videoMode)
        a.layout->RgAffichage->SetItemIndex(step.videoMode->RgAffichageIndex);
}

void ApplyConfiguredBasebandGain(Areas& a)
{
    const ConfigStep11BasebandGain& gain = a.configRead.Step11BasebandGain;
    if (gain.apply) {
        a.tunerControls->CboxBBgain->SetChecked(gain.CboxBBgainChecked);
        if (gain.TbarBaseBandGainPosition) {
            a.tunerControls->TbarBaseBandGain->SetPosition(*gain.TbarBaseBandGainPosition);
            switch (gain.setter) {
            case BasebandGainSetter::STV6110: a.tuner->setSTV6110BaseBandGain(); break;
            case BasebandGainSetter::STB6100: a.tuner->setSTB6100BaseBandGain(); break;
            case BasebandGainSetter::STV6111: a.tuner->setSTV6111BaseBandGain(); break;
            case BasebandGainSetter::STV6120: a.tuner->setSTV6120BaseBandGain(); break;
            case BasebandGainSetter::None: break;
            }
            if (gain.thenSetTScroise)
                a.expert->SetTScroise();
        }
    }
    if (gain.disableCboxBBgain) {
        a.tunerControls->CboxBBgain->SetChecked(false);
        a.tunerControls->CboxBBgain->setEnabled(false);
    }
}

void ApplyConfiguredModes(Areas& a)
{
    const ConfigStep8Modes& step = a.configRead.Step8Modes;
    for (const int index : step.Select2ModRgIndices)
        a.searchControls->Select2ModRg->SetItemIndex(index);
    for (const int index : step.DVBmodeRgIndices)
        a.searchControls->DVBmodeRg->SetItemIndex(index);
    a.messages->AutoMsgConfigChk->SetChecked(step.AutoMsgConfigChk);
    if (step.EnableRgLNB)
        a.tuningControls->RgLNB->SetEnabled(true);
}

void ApplyConfiguredSymbolRate(Areas& a)
{
    if (!a.configRead.Step12SymbolRate)
        return;
    const ConfigStep12SymbolRate& step = *a.configRead.Step12SymbolRate;
    a.tuningControls->mskSymbolRate->SetText(QString::fromStdString(step.mskSymbolRateText));
    a.tuningControls->LowSRcheck->setChecked(step.LowSRcheck);
    a.tuningInputs->LowSRonoff();
}

void ApplyConfiguredDecoder(Areas& a)
{
    a.carrierSearch->DVBmodeRgClick();
    // The read-backs of the expert panels.
    a.expert->getViterbiConfig();
    a.expert->getSTV0903AGC1betaAndPWM();
    a.agcReferences->getSTV0903AGC1Ref();
    a.expert->getSTV0903AGC2Coef();
    a.expert->getAGC1Speed();
    a.expert->getIQCompensationState();
    a.expert->AfficheIQmode();
    a.carrierLoop->GetSFRInit();
    a.carrierLoop->GetSFRUp();
    a.carrierLoop->GetSFRLow();
    a.carrierLoop->GetCFRInc();
    a.expert->GetKDIV78();
    a.expert->GetVTH78();
    // A new configuration starts from a cold start.
    a.state.ColdStartLockSeen = false;
    a.state.WarmStartFlag = false;
    a.tuningInputs->ShowMasterClock();
    if (a.state.BoardEdition.Pro)
        a.tuner->FplugChoiceRgClick();
}

void InitTunersOfKind(Areas& a)
{
    a.tuner->SetGainBarByKind();
    a.tuner->InitTunerByKind();
    a.agcReferences->SetUpForKind(); // the push-pull box and the AGC1 reference of the kind
}

} // namespace ondrel::app
