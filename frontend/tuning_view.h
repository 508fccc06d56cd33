#pragma once
// What the tuning inputs and the carrier search need of the rest of the window: the log memo, the
// external displays, the programme area, the lock LEDs of the refresh tick, and the handlers of the
// measurement and expert panels that a retune or a search start calls. Every member may be left empty:
// an empty hook does nothing, a question with no answer gets the answer given beside it.
#include <functional>
#include <string>

namespace ondrel::frontend {

// The lock LEDs a small search and the measurements look at: carrier, timing and definitive lock, the
// FEC found (ledFEC) and the Viterbi or LDPC lock (LedViterbiOuLDPC).
enum class LockLed { CarrierLock, TimingLock, DefinitiveLock, Fec, ViterbiOrLdpc };

struct TuningView {
    std::function<void(const std::string&)> memo; // one line to the log memo

    // External displays: the frequency and symbol-rate entries' texts as applied.
    std::function<void(const std::string&)> showFrequency;
    std::function<void(const std::string&)> showSymbolRate;

    // The window has been shown (false when unanswered).
    std::function<bool()> windowShown;

    // Programme area.
    std::function<void()> ChangeVideoCodec;                  // rebuilds the playback graph when one runs
    std::function<void(const std::string&)> setProviderTxt;  // ProviderTxt
    std::function<void(const std::string&)> setProgramRcvTxt; // ProgramRcvTxt
    std::function<bool()> autoPidButtonOn;      // AutoPIDbtn's Tag is 1 (true when unanswered: nothing to do)
    std::function<void()> switchAutoPidButtonOn; // AutoPIDbtn's Tag := 1 with BoutonOrangeInCyan's picture
    std::function<void()> ButtonGetPidSwitched;
    std::function<void()> focusAutoPidButton;   // the keyboard focus to AutoPIDbtn when PanelDecodage shows
    std::function<bool()> streamReaderLedOn;    // LedGetTSthreadON's Tag is 1 (false when unanswered)

    // The lock LEDs of the refresh tick (Tag 1 = on; off when unanswered).
    std::function<bool(LockLed)> lockLedOn;

    // Memories and messages: MemoStation cleared.
    std::function<void()> clearMemoStation;

    // Decoder set-up and measurements.
    std::function<void()> Activate_modcod_Full;
    std::function<void()> SetLDPCmode;
    std::function<void()> StopLDPCmode;
    std::function<void()> SetErrorTypeControl;   // also OnClick of the error-type and event-count groups
    std::function<void()> AGC2RefBarChange;      // OnChange of AGC2RefBar: writes the AGC2 reference

    // Expert panels.
    std::function<void()> AfficheDerotatorConfig;
    std::function<void()> AfficheDerotCarrierOffsetInit;
    std::function<void()> AfficheSymbolrateDeviationAndCarrierWidth;
    std::function<void()> ChangeDerotatorConfig; // OnChange of TrackBarBCLCe and TBarPllcorrQPSK
    std::function<void()> RgDCoffsetCompClick;   // OnClick of RgDCoffsetComp
};

// Runs a hook when it is set.
inline void Run(const std::function<void()>& hook)
{
    if (hook)
        hook();
}

// Asks a question, or gives `unanswered` when nobody answers it.
template <typename... Args>
bool Ask(const std::function<bool(Args...)>& question, bool unanswered, Args... args)
{
    return question ? question(args...) : unanswered;
}

} // namespace ondrel::frontend
