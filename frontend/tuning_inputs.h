#pragma once
// The tuning inputs: what the user (or a preset, a memory or a configuration message) puts into the
// frequency, LNB offset and symbol-rate entries becomes demodulator and tuner settings, ending in a
// carrier search; with them the low-symbol-rate clock, the 22 kHz tone, the LNB supply, the scan mode
// and the tuner frequency read-backs.
//
// An entry is checked before anything changes: a text that is not a whole number, a negative one, a
// symbol rate below the module's lowest or a tuner frequency outside its range turns the field red and
// changes no state and no register. Field colours are the user's feedback: silver or money green while
// edited, lime when applied, grey when the tuner refused, red when refused here.
//
// Enter applies a field, and the focus then moves on; leaving the field right after that does not apply
// it a second time (leaving a field applies it only when Enter has not just done so, or it was edited
// since). Main thread only.
#include "frontend/carrier_search.h"
#include "frontend/dmdcfgmd_panel.h"
#include "frontend/search_controls.h"
#include "frontend/tuner_controls.h"
#include "frontend/tuner_handling.h"
#include "frontend/tuning_controls.h"
#include "frontend/tuning_view.h"

#include "hardware/demod.h"
#include "hardware/gpio.h"
#include "receiver/receiver_state.h"

#include <QMetaObject>

#include <cstdint>
#include <string>
#include <vector>

namespace ondrel::frontend {

class TuningInputs {
public:
    TuningInputs(hw::Demod& demod, hw::Gpio& gpio, receiver::ReceiverState& state, TuningControls& controls,
                 SearchControls& search, TunerControls& tuner, TunerHandling& tunerHandling,
                 CarrierSearch& carrierSearch, DmdcfgmdPanel& dmdcfgmd, const TuningView& view);
    ~TuningInputs();
    TuningInputs(const TuningInputs&) = delete;
    TuningInputs& operator=(const TuningInputs&) = delete;

    // Entry events: an edit colours the field (both frequency fields), Enter applies it.
    void mskSymbolRatePrepareChange();
    void mskFrequencyPrepareChange();
    void mskSymbolRateKeyPress(QChar key);
    void mskFrequencyKeyPress(widgets::MaskEdit* field, QChar key);

    // The symbol rate entry: low-SR rules, symbol-rate range and registers, loop presets, analysis
    // limit, tuner bandwidth, then the frequency entry (one register listing for both), scan width,
    // displays.
    void mskSymbolRateChange();
    // The frequency entry: the tuner frequency, the tuning and, on success, a carrier search; then the
    // carrier offset aimed at, the programme selection, the tuner read-back, gain estimate and displays,
    // and the tuner's register listing.
    void mskFrequencyChange();
    // LowSRcheck: the demodulator's low-symbol-rate clock (stopping when it cannot be switched), the
    // AGC2 reference, the symbol rate again, and the tone, whose divider follows the clock.
    void LowSRonoff();
    // Rg22kHz: the tone divider and mode ('TS': on while the stream reader runs).
    void Switch22kHzOnOffClick();
    // RgLNB: the LNB supply of the input the caption names ("B_Volt": the second input on the Pro2).
    void setVoltageLNBClick();
    void RgSRfixClick();       // a search start, which writes the scan bit
    void OffsetSignBtnClick(); // "-" <-> "+", then the frequency entry

    // The tuner frequency read back into TunerFrequency and FreqMiseTxt (Freq2MiseTxt for the second
    // STV6120 tuner); a failed read leaves TunerFrequency as it was.
    void AfficheSTV6110Frequency();
    void AfficheSTB6100Frequency();
    void AfficheSTV6111Frequency();
    void AfficheSTV6120Frequency();
    void AfficheSTV6120Frequency2();

    // MasterClockTxt: the master clock of the demodulator in use, in Hz.
    void ShowMasterClock();

private:
    struct EntryField {
        widgets::MaskEdit* edit = nullptr;
        bool appliedByEnter = false; // Enter applied it and it was not edited since
    };
    void Bind();
    void Memo(const std::string& line) const;
    bool Stv0910() const;
    void ColourFrequencyFields(const QColor& colour);
    // Steps 3 and 4 of the symbol rate entry: true when a change of the low-SR box ran the switch, which
    // applied the entry again; the run that changed the box then ends.
    bool ApplyLowSrRules();
    // Tunes the tuner of the kind to `khz`; the frequency set on success.
    std::optional<uint32_t> Tune(uint32_t khz);
    void ShowTunerFrequency(uint8_t nimKind);
    void ReadTunerFrequency(bool (*read)(const hw::TunerBus&, uint8_t, uint32_t&), uint8_t address, QLabel* text,
                            bool showFailure, bool keep);
    void OnExit(EntryField& field, void (TuningInputs::*apply)());
    void OnEnter(EntryField& field, void (TuningInputs::*apply)());

    hw::Demod& demod_;
    hw::Gpio& gpio_;
    receiver::ReceiverState& state_;
    TuningControls& c_;
    SearchControls& search_;
    TunerControls& tuner_;
    TunerHandling& tunerHandling_;
    CarrierSearch& carrierSearch_;
    DmdcfgmdPanel& dmdcfgmd_;
    const TuningView& view_;
    EntryField symbolRate_;
    EntryField frequency_;
    EntryField lnbOffset_;
    unsigned symbolRateRuns_ = 0; // symbol rate entries applied (past the checks)
    std::vector<QMetaObject::Connection> connections_;
};

} // namespace ondrel::frontend
