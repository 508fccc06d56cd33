#pragma once
// The DVB-S2 and DVB-S decoder set-up: switching the decoder into DVB-S2 (the LDPC mode, with the
// MODCOD filter lists) and back; showing what it found (the DVB-S code rate; the DVB-S2 MODCOD with its
// frame, pilots and roll-off) with the C/N that needs (CnNeeded) and the carrier-loop presets of the
// modulation; and keeping the hidden bars of the DVB-S2 loop coefficients, delineator, correlation and
// LDPC settings in step with the chip, each bar's change writing its register.
//
// Register failures end the switching and the list writes at that step; the bar handlers log a failed
// write and go on. The 5 ms and 100 ms waits go through the program's clock and block the window. Main
// thread only.
#include "frontend/decoder_controls.h"
#include "frontend/display_guard.h"
#include "frontend/measurement_view.h"
#include "frontend/search_controls.h"

#include "hardware/demod.h"
#include "receiver/receiver_state.h"

#include <cstdint>
#include <string>

namespace ondrel::frontend {

class DecoderSetup {
public:
    // Binds the hidden bars' changes to their handlers.
    // While `guard` says a display is filling the controls, the bars' handlers write nothing.
    DecoderSetup(hw::Demod& demod, receiver::ReceiverState& state, SearchControls& search,
                 DecoderControls& controls, const MeasurementView& view, const DisplayGuard* guard = nullptr);
    ~DecoderSetup();
    DecoderSetup(const DecoderSetup&) = delete;
    DecoderSetup& operator=(const DecoderSetup&) = delete;

    // Into DVB-S2 and back (the lock tracking, the DVB mode and the DVB-S rate).
    void SetLDPCmode();
    void StopLDPCmode();
    // The MODCOD filter: the stop list, the full list of the module's chip, or (select modes other than
    // 'blind') no list. False at the first failed write.
    bool Stop_modcod();
    void Activate_modcod_Full();
    void Activate_modcod_Single();
    // The puncture rates and, in DVB-S2, the MODCOD lists read back (not in 'solo fec').
    void getSTV0903FECvalues();

    // What the decoder found, when the lock tracking's FEC LED says it has: the DVB-S code rate, the
    // DVB-S2 MODCOD (then the carrier-loop presets and the bars' read-back).
    void AfficheFec();
    void AfficheAndOptimiseModCod();
    // The bars from the chip. A bar that moves runs its handler, which writes the value read back; the
    // loop coefficients are written back once, after all their bars were read, so that no register is
    // written from a bar not yet read.
    void AfficheDelineatorStatus();

    // The bars' handlers.
    void SetDVBS2LoopCoefs();
    void SetCorrelMant();
    void NBITER_NF_QPSK_56TBarChange();
    void GAINLLR_NF_QPSK_56TBarChange();
    void NBITER_NF_8PSK_56TBarChange();
    void GAINLLR_NF_8PSK_56TBarChange();

    // The frame and pilot code of the last MODCOD read: 0 long frames, 1 long with pilots, 2 short,
    // 3 short with pilots.
    uint8_t FrameType() const { return frameType_; }

private:
    void Memo(const std::string& line) const;
    bool Stv0910() const;
    bool FecLed() const;
    // Reads a register and sets bits, waits 5 ms, clears them again; false at the first failure.
    bool PulseBits(uint16_t reg, uint8_t bits);
    void WriteOrLog(uint16_t reg, uint8_t value, const char* name);
    bool Writing() const { return !guard_ || !guard_->Filling(); }
    void LoopBarChanged();
    void Bind();

    hw::Demod& demod_;
    receiver::ReceiverState& state_;
    SearchControls& search_;
    DecoderControls& c_;
    const MeasurementView& view_;
    const DisplayGuard* guard_;
    uint8_t frameType_ = 0;
    bool readingBars_ = false;     // AfficheDelineatorStatus is moving the bars
    bool loopBarsMoved_ = false;   // a loop-coefficient bar moved meanwhile
    bool writingBack_ = false;     // the write-back of the moved bars runs
};

} // namespace ondrel::frontend
