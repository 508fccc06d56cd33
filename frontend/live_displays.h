#pragma once
// What the demodulator found, shown live: the symbol rate with its timing offset and the carrier width
// (FoundSymbolRate, SymbolRateOffset), the timing-lock gauge and the equaliser taps, which the refresh
// tick runs every 100 ms (the taps while the expert panel shows); and the tuner's registers as one text.
// A failed read leaves what was shown. Main thread only.
#include "frontend/carrier_loop_controls.h"
#include "frontend/search_controls.h"

#include "hardware/demod.h"
#include "hardware/tuners/tuner_bus.h"
#include "receiver/receiver_state.h"

#include <functional>
#include <string>

namespace ondrel::widgets {
class TzcSpectrum;
}

namespace ondrel::frontend {

// What the displays need of the window besides their own controls. Every member may be left empty.
struct LiveView {
    std::function<void(const std::string&)> memo; // one line to the log memo
    widgets::TzcSpectrum* zcSpectrum1 = nullptr;  // the positive equaliser taps, 0..64
    widgets::TzcSpectrum* zcSpectrum2 = nullptr;  // the negative ones, -64..0
};

class LiveDisplays {
public:
    LiveDisplays(hw::Demod& demod, receiver::ReceiverState& state, CarrierLoopControls& controls,
                 SearchControls& search, LiveView view);
    LiveDisplays(const LiveDisplays&) = delete;
    LiveDisplays& operator=(const LiveDisplays&) = delete;

    void AfficheSymbolrateDeviationAndCarrierWidth();
    void AfficheTimingLock();
    void AfficheEqualizer();

    // RegTunertxt: the tuner's registers one after the other; empty when a read fails.
    void AfficheContenuSTV6110();
    void AfficheContenuSTB6100(); // a failed read is logged
    void AfficheContenuSTV6111(); // tuner 0xC0, " et ", then on kind 7 the tuner at 0xC6
    void AfficheContenuSTV6120();

    // The hooks it was handed, for the completeness check after wiring.
    const LiveView& View() const { return view_; }

private:
    hw::TunerBus Bus() const { return {demod_.i2c(), demod_.DemodI2cAddress}; }
    void ShowTunerRegisters(const std::string& text);

    hw::Demod& demod_;
    receiver::ReceiverState& state_;
    CarrierLoopControls& c_;
    SearchControls& search_;
    LiveView view_;
};

} // namespace ondrel::frontend
