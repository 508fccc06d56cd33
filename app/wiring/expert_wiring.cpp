// The expert panels' wiring: the register panels, the carrier loop panel and the live displays, and the
// tuning's hooks into them.
#include "app/main_window.h"

#include "frontend/carrier_loop.h"
#include "frontend/carrier_loop_controls.h"
#include "frontend/carrier_search.h"
#include "frontend/decoder_controls.h"
#include "frontend/expert_controls.h"
#include "frontend/expert_registers.h"
#include "frontend/live_displays.h"
#include "frontend/search_controls.h"
#include "hardware/demod.h"
#include "widgets/spectrum.h"
#include "widgets/wave_volume.h"

namespace ondrel::app {

void MainWindow::WireExpertPanels()
{
    // The expert register panels, the carrier loop panel and the live displays, which the tuning, the
    // search, the decoder's correction bars and the refresh tick reach through their hooks.
    frontend::ExpertView expertView;
    expertView.memo = tuningView_.memo;
    expertView.zcWaveVolume2 = zcWaveVolume2;
    expert_ = std::make_unique<frontend::ExpertRegisters>(*demod_, state_, *expertControls_, *searchControls_,
                                                          displayGuard_, std::move(expertView));
    carrierLoop_ = std::make_unique<frontend::CarrierLoop>(*demod_, state_, *loopControls_, *searchControls_,
                                                           *decoderControls_, *carrierSearch_, displayGuard_,
                                                           tuningView_.memo);
    frontend::LiveView liveView;
    liveView.memo = tuningView_.memo;
    liveView.zcSpectrum1 = zcSpectrum1;
    liveView.zcSpectrum2 = zcSpectrum2;
    liveDisplays_ = std::make_unique<frontend::LiveDisplays>(*demod_, state_, *loopControls_, *searchControls_,
                                                             std::move(liveView));
    tuningView_.AfficheDerotatorConfig = [this] { carrierLoop_->AfficheDerotatorConfig(); };
    tuningView_.AfficheDerotCarrierOffsetInit = [this] { carrierLoop_->AfficheDerotCarrierOffsetInit(); };
    tuningView_.AfficheSymbolrateDeviationAndCarrierWidth = [this] {
        liveDisplays_->AfficheSymbolrateDeviationAndCarrierWidth();
    };
    tuningView_.ChangeDerotatorConfig = [this] { carrierLoop_->ChangeDerotatorConfig(); };
    tuningView_.RgDCoffsetCompClick = [this] { expert_->RgDCoffsetCompClick(); };
}

} // namespace ondrel::app
