// The measurements and decoder wiring: the measurements, the AGC references and the decoder set-up, and
// the tuning's hooks into them.
#include "app/main_window.h"

#include "app/image_switch.h"
#include "frontend/agc_references.h"
#include "frontend/decoder_controls.h"
#include "frontend/decoder_setup.h"
#include "frontend/front_panel_displays.h"
#include "frontend/measurement_controls.h"
#include "frontend/measurements.h"
#include "frontend/search_controls.h"
#include "frontend/tuner_controls.h"
#include "hardware/demod.h"
#include "widgets/scope.h"

namespace ondrel::app {

void MainWindow::WireMeasurements()
{
    // The measurements and the decoder set-up, which the tuning reaches through its hooks.
    measurementView_.memo = tuningView_.memo;
    measurementView_.lockLedOn = tuningView_.lockLedOn;
    measurementView_.showRfLevel = [this](int dbm) { displays_->RfLevel(dbm); };
    measurementView_.showMer = [this](const std::string& text) { displays_->Mer(text); };
    measurementView_.noiseScope = [this](int value) {
        zScope3->SetChannel1(value);
        if (!zScope3->AutoPush())
            zScope3->Push();
    };
    measurementView_.soundTag = [this] { return BtnSound->Tag(); };
    measurementView_.setSoundTag = [this](int tag) { BtnSound->SetTag(tag); };
    measurementView_.ChangeDerotatorConfig = [this] { frontend::Run(tuningView_.ChangeDerotatorConfig); };
    measurements_ = std::make_unique<frontend::Measurements>(*demod_, state_, *measurementControls_, *searchControls_,
                                                             *tunerControls_, widgets::ProgramAudioOut(),
                                                             measurementView_);
    agcReferences_ = std::make_unique<frontend::AgcReferences>(*demod_, state_, *measurementControls_, *searchControls_,
                                                               displayGuard_);
    decoder_ = std::make_unique<frontend::DecoderSetup>(*demod_, state_, *searchControls_, *decoderControls_,
                                                        measurementView_, &displayGuard_);
    connect(BtnSound, &ImageSwitch::clicked, this, [this] { measurements_->btnSoundClick(); });
    tuningView_.Activate_modcod_Full = [this] { decoder_->Activate_modcod_Full(); };
    tuningView_.SetLDPCmode = [this] { decoder_->SetLDPCmode(); };
    tuningView_.StopLDPCmode = [this] { decoder_->StopLDPCmode(); };
    tuningView_.SetErrorTypeControl = [this] { measurements_->SetErrorTypeControl(); };
    tuningView_.AGC2RefBarChange = [this] { agcReferences_->setSTV0903AGC2Ref(); };
}

} // namespace ondrel::app
