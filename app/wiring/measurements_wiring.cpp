// The measurements and decoder wiring: the measurements, the AGC references and the decoder set-up, and
// the tuning's hooks into them.
#include "app/wiring/area_wiring.h"

#include "app/areas.h"
#include "app/panels.h"
#include "app/window_link.h"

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

// Needs WireTuningHooks to have run, since it takes memo and lockLedOn from the tuning view, and
// WireFrontEnd for the demodulator. In return it fills the tuning view's hooks into the areas made
// here.
void WireMeasurements(Areas& a, const Panels& p)
{
    // The measurements and the decoder set-up, which the tuning reaches through its hooks.
    a.measurementView.memo = a.tuningView.memo;
    a.measurementView.lockLedOn = a.tuningView.lockLedOn;
    a.measurementView.showRfLevel = [&a](int dbm) { a.displays->RfLevel(dbm); };
    a.measurementView.showMer = [&a](const std::string& text) { a.displays->Mer(text); };
    // Push is called here only for a scope whose AutoPush is off; with it on, the scope just gets
    // the new value on channel 1.
    a.measurementView.noiseScope = [&p](int value) {
        p.zScope3->SetChannel1(value);
        if (!p.zScope3->AutoPush())
            p.zScope3->Push();
    };
    // The button's own tag holds the sound state: this hook reads it and the next one writes it,
    // so no second copy can drift apart.
    a.measurementView.soundTag = [&p] { return p.BtnSound->Tag(); };
    a.measurementView.setSoundTag = [&p](int tag) { p.BtnSound->SetTag(tag); };
    // Looked up through the lambda at each call, unlike memo and lockLedOn. WireExpertPanels fills
    // this hook later, so assigning it directly here would keep the still empty one.
    a.measurementView.ChangeDerotatorConfig = [&a] { frontend::Run(a.tuningView.ChangeDerotatorConfig); };
    a.measurements = std::make_unique<frontend::Measurements>(*a.demod, a.state, *a.measurementControls, *a.searchControls,
                                                             *a.tunerControls, widgets::ProgramAudioOut(),
                                                             a.measurementView);
    a.agcReferences = std::make_unique<frontend::AgcReferences>(*a.demod, a.state, *a.measurementControls, *a.searchControls,
                                                               a.displayGuard);
    // Shares the display guard with the AGC references, but receives it as a pointer.
    a.decoder = std::make_unique<frontend::DecoderSetup>(*a.demod, a.state, *a.searchControls, *a.decoderControls,
                                                        a.measurementView, &a.displayGuard);
    // The button is also the connection's context object, so Qt drops the connection when the
    // button is destroyed.
    QObject::connect(p.BtnSound, &ImageSwitch::clicked, p.BtnSound, [&a] { a.measurements->btnSoundClick(); });
    a.tuningView.Activate_modcod_Full = [&a] { a.decoder->Activate_modcod_Full(); };
    a.tuningView.SetLDPCmode = [&a] { a.decoder->SetLDPCmode(); };
    a.tuningView.StopLDPCmode = [&a] { a.decoder->StopLDPCmode(); };
    a.tuningView.SetErrorTypeControl = [&a] { a.measurements->SetErrorTypeControl(); };
    a.tuningView.AGC2RefBarChange = [&a] { a.agcReferences->setSTV0903AGC2Ref(); };
}

} // namespace ondrel::app
