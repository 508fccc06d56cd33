#pragma once
// Finding the fitted front-end module and bringing it up: the demodulator detection that sets NimKind
// and the constants of the module, the demodulator's initial register set, the tuner probe, the
// transport-stream output set-up and the demodulator's tuner-controller preset. Everything is logged
// to the window's memo; main thread only.
#include "frontend/nim_kinds.h"

#include "receiver/receiver_state.h"
#include "hardware/demod.h"

#include <cstdint>
#include <functional>
#include <string>

namespace ondrel::frontend {

// What these routines need of the window.
struct FrontEndView {
    std::function<void(const std::string&)> memo; // one line to the log memo
    std::function<void(int)> setBandWidthMaximum;  // TBarBandWidth's top step
    std::function<void()> clearLockLeds;           // the six lock LEDs' Tag := 0
    std::function<int()> tsErrorBitItem;           // RgTSerrorBit's item: 0 "ON", 1 "OFF"
};

// Reads a register of the tuner at `address` the way module `nimKind` reaches it; 0xFF when nothing
// answered.
using TunerProbe = std::function<uint8_t(uint8_t nimKind, uint8_t address)>;

class FrontEndInit {
public:
    FrontEndInit(hw::Demod& demod, receiver::ReceiverState& state, FrontEndView view, TunerProbe probeTuner);

    // The lock LEDs start off.
    void InitLed();

    // Probes the demodulator addresses and takes the module whose demodulator answers, then checks with
    // a register write and read-back that the chip takes writes. True when a known demodulator answered
    // and the test passed; NimKind and the module's constants are then set. A module answering at
    // both 0xD0 and 0xD2 is taken as the STV0910 module. An identity that is not the one of a chip
    // expected at its address (0xD0: STV0903 or STV0913; 0xD2, 0xD6: STV0910; 0xD4: STV0903) is
    // reported and not taken.
    bool DetectDemodulateur();

    // Probes the tuner(s) of NimKind and logs what answered.
    void detectsynthetiseur();

    // Writes the demodulator's initial register set for NimKind and the writes that follow it.
    void InitDemod();

    // Sets up the transport-stream output of the path in use, then resets it.
    void InitSTV0903TS();
    // Pulses the stream output's reset bit (TSCFGH bit 0). False at the first failed access.
    bool ResetSTV0903Hardware();

    // Presets the demodulator's tuner controller to 1255 MHz and 10 MHz (the single-chip modules).
    void EcritSTV0903TunerFreq1255MhzBW10Mhz();

    // The hooks it was handed, for the completeness check after wiring.
    const FrontEndView& View() const { return view_; }

private:
    void Memo(const std::string& line) const;
    // MID at `address`; 0 when nothing answered.
    uint8_t ProbeIdentity(uint8_t address);
    void NotSupported(uint8_t identity);
    // Probes `address` for `chip` (its name as logged) with the given identity and takes module `kind`
    // when it answers with it; true when taken.
    bool ProbeModule(uint8_t address, const char* chip, uint8_t identity, uint8_t kind);
    // Takes the module of `kind` with its constants.
    void Take(const NimKindRow& row);
    bool WriteTest();

    hw::Demod& demod_;
    receiver::ReceiverState& state_;
    FrontEndView view_;
    TunerProbe probeTuner_;
};

} // namespace ondrel::frontend
