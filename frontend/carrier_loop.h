#pragma once
// The carrier (derotator) loop panel: the loop write-out from the bit boxes and bars (CARCFG, the ACLC
// and BCLC coefficients of DVB-S and of each DVB-S2 modulation, CARFREQ, RTC) and its display, the two
// loop switches and their algorithms, and the read-backs of the carrier initialisation, the carrier
// increment and the symbol-rate search limits.
//
// The display fills the boxes and bars under the display guard: a display never writes the chip, so a
// search that changed CARCFG, or the refresh tick's CAR2CFG, shows without being written back or
// restarting a search. What the user or the program sets still runs the handlers. A failed write of the
// loop write-out is logged and the write-out goes on; a failed read skips its part of a display. Main
// thread only.
#include "frontend/carrier_loop_controls.h"
#include "frontend/carrier_search.h"
#include "frontend/decoder_controls.h"
#include "frontend/display_guard.h"
#include "frontend/search_controls.h"

#include "hardware/demod.h"
#include "receiver/receiver_state.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace ondrel::frontend {

class CarrierLoop {
public:
    // Binds the loop panel's boxes, bars and radio groups. The loop bars of the other areas
    // (TrackBarBCLCe, TBarPllcorrQPSK, the DVB-S2 corrections) reach ChangeDerotatorConfig through the
    // window's hooks.
    CarrierLoop(hw::Demod& demod, receiver::ReceiverState& state, CarrierLoopControls& controls,
                SearchControls& search, DecoderControls& decoder, CarrierSearch& carrierSearch, DisplayGuard& guard,
                std::function<void(const std::string&)> memo);
    ~CarrierLoop();
    CarrierLoop(const CarrierLoop&) = delete;
    CarrierLoop& operator=(const CarrierLoop&) = delete;

    // The write handlers: each does nothing while a display fills the controls.
    void ChangeDerotatorConfig();
    void rgDerot1OnOFFClick(); // Rgloop1: CFR cleared, CARCFG bit 2; 'On' starts a search again
    void rgDerot2OnOFFClick(); // rgLoop2: the same on CAR2CFG
    void RgDerotAlgoClick();
    void RgAlgoClick();

    // The displays.
    void AfficheDerotatorConfig();
    void getDerotatorSetup();
    void AfficheDerotCarrierOffsetInit();
    void GetSFRInit();
    void GetSFRUp();
    void GetSFRLow();
    void GetCFRInc();

private:
    void Memo(const std::string& line) const;
    bool Writing() const { return !guard_.Filling(); }
    uint32_t MasterClock() const;
    void WriteOrLog(uint16_t path1Reg, uint8_t value, const char* failure);
    // A loop switch: CFR2..0 cleared, bit 2 of `reg` set to the switch's item; then the display and, for
    // 'On', a search restart. Any failure ends it.
    void LoopSwitch(uint16_t reg, const widgets::RadioGroup& loop);
    // The algorithms: the search stopped, the loop registers written, the display, the search mode back
    // and a restart of a search that has not locked.
    void LoopAlgorithms(bool firstLoop);
    void ShowSymbolRateLimit(uint16_t high, QLabel* text);
    void Bind();

    hw::Demod& demod_;
    receiver::ReceiverState& state_;
    CarrierLoopControls& c_;
    SearchControls& search_;
    DecoderControls& decoder_;
    CarrierSearch& carrierSearch_;
    DisplayGuard& guard_;
    std::function<void(const std::string&)> memo_;
};

} // namespace ondrel::frontend
