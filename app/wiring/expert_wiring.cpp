// The expert panels' wiring: the register panels, the carrier loop panel and the live displays, and the
// tuning's and the tuner handlers' hooks into them.
#include "app/wiring/area_wiring.h"

#include "app/areas.h"
#include "app/panels.h"
#include "app/window_link.h"

#include "frontend/carrier_loop.h"
#include "frontend/carrier_loop_controls.h"
#include "frontend/carrier_search.h"
#include "frontend/decoder_controls.h"
#include "frontend/expert_controls.h"
#include "frontend/expert_registers.h"
#include "frontend/live_displays.h"
#include "frontend/search_controls.h"
#include "frontend/tuner_handling.h"
#include "hardware/demod.h"
#include "widgets/spectrum.h"
#include "widgets/wave_volume.h"

namespace ondrel::app {

void WireExpertPanels(Areas& a, const Panels& p)
{
    // The expert register panels, the carrier loop panel and the live displays, which the tuning, the
    // search, the decoder's correction bars and the refresh tick reach through their hooks.
    frontend::ExpertView expertView;
    expertView.memo = a.tuningView.memo;
    expertView.zcWaveVolume2 = p.zcWaveVolume2;
    a.expert = std::make_unique<frontend::ExpertRegisters>(*a.demod, a.state, *a.expertControls, *a.searchControls,
                                                          a.displayGuard, std::move(expertView));
    a.carrierLoop = std::make_unique<frontend::CarrierLoop>(*a.demod, a.state, *a.loopControls, *a.searchControls,
                                                           *a.decoderControls, *a.carrierSearch, a.displayGuard,
                                                           a.tuningView.memo);
    frontend::LiveView liveView;
    liveView.memo = a.tuningView.memo;
    liveView.zcSpectrum1 = p.zcSpectrum1;
    liveView.zcSpectrum2 = p.zcSpectrum2;
    a.liveDisplays = std::make_unique<frontend::LiveDisplays>(*a.demod, a.state, *a.loopControls, *a.searchControls,
                                                             std::move(liveView));
    // The tuner handlers list the fitted tuner's registers after the writes.
    a.tuner->SetRegisterViews([&a] { a.liveDisplays->AfficheContenuSTV6110(); },
                              [&a] { a.liveDisplays->AfficheContenuSTB6100(); },
                              [&a] { a.liveDisplays->AfficheContenuSTV6111(); },
                              [&a] { a.liveDisplays->AfficheContenuSTV6120(); });
    a.tuningView.AfficheDerotatorConfig = [&a] { a.carrierLoop->AfficheDerotatorConfig(); };
    a.tuningView.AfficheDerotCarrierOffsetInit = [&a] { a.carrierLoop->AfficheDerotCarrierOffsetInit(); };
    a.tuningView.AfficheSymbolrateDeviationAndCarrierWidth = [&a] {
        a.liveDisplays->AfficheSymbolrateDeviationAndCarrierWidth();
    };
    a.tuningView.ChangeDerotatorConfig = [&a] { a.carrierLoop->ChangeDerotatorConfig(); };
    a.tuningView.RgDCoffsetCompClick = [&a] { a.expert->RgDCoffsetCompClick(); };
}

} // namespace ondrel::app
