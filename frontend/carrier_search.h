#pragma once
// The carrier search and the DVB mode. A search start (after every tuning, and from the search button,
// the scan mode, the DVB-S code rate and the Doppler boxes) sets the carrier initialisation and its
// search window, stops the demodulator, writes the search configuration and the carrier-loop preset of
// the symbol rate, and restarts the demodulator with the chosen search algorithm while pulsing the
// stream output's reset. A search restart (on loss of lock) does the shorter part of it. The DVB mode
// and select mode apply the DVB-S, DVB-S2 or automatic search with their decoder texts, and the DVB-S
// code rate its puncture mask; the loop presets by symbol rate go to the expert bars and the automatic
// baseband-gain thresholds.
//
// A search is a sequence of register writes; nothing waits for its outcome here: the refresh tick
// watches the lock. A failed register access ends a handler at that step or is logged and passed over,
// as each handler says; a read that failed and was logged is never modified and written back (the
// handler stops there). Main thread only.
#include "frontend/dmdcfgmd_panel.h"
#include "frontend/search_controls.h"
#include "frontend/search_plan.h"
#include "frontend/tuning_controls.h"
#include "frontend/tuning_view.h"

#include "hardware/demod.h"
#include "receiver/receiver_state.h"

#include <QMetaObject>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ondrel::frontend {

class CarrierSearch {
public:
    // `FplugChoiceRg` is the input choice of the tuner controls (the select mode shows or hides it).
    CarrierSearch(hw::Demod& demod, receiver::ReceiverState& state, TuningControls& tuning, SearchControls& controls,
                  widgets::RadioGroup& FplugChoiceRg, DmdcfgmdPanel& dmdcfgmd, const TuningView& view);
    ~CarrierSearch();
    CarrierSearch(const CarrierSearch&) = delete;
    CarrierSearch& operator=(const CarrierSearch&) = delete;

    // The frequency entry, which every DVB mode change ends with.
    void SetRetune(std::function<void()> retune) { retune_ = std::move(retune); }

    // Carrier initialisation (CFRINIT, on the STV0910 also its base) for an offset in kHz, and at low
    // symbol rates the carrier search window (CFRUP, CFRLOW) and CARCFG.
    void OffsetFrequencyChange(int32_t offsetKhz);
    void StartSearchClick(); // Button3; also after a successful tuning
    void OnesearchClick();   // Onesearch; also on loss of lock
    // A restart when the lock LEDs say the carrier or timing (kinds 1-4) or the definitive lock (kinds
    // 5-7) is missing.
    void MiniSearchClick();
    void ResetColdBtnClick();
    // AlgoDeRecherche: writes the item's search mode (" set demode mode raté" on failure).
    void ChangeAlgoRecherche();
    void DopplerCheckboxClick(); // DopplerCheckbox, KeepItcheckbox: a search start
    void DVBmodeRgClick();
    void SelectModeRgClick();
    void FEC_DVBSRgClick();
    // PRVIT := the DVB-S code rates FecSQPSKrg shows ('All' and no selection: every rate), so that the
    // chip searches what the window shows in every DVB mode. False when the write failed.
    bool WriteShownCodeRates();
    // The loop presets and baseband-gain thresholds of the symbol rate in force.
    void OptimiseParametres();
    // The automatic programme selection: with the AutoPID setting not "no", AutoPIDbtn off and the
    // select mode not 'complet', AutoPIDbtn is switched on and the programme selection runs.
    void AutomaticProgrammeSelection();

    // The DVB-S code-rate texts of FecSQPSKrg's item and the C/N it needs ("error CNneeded" when the
    // setting does not read as a number); also the refresh tick's, while no lock is held in DVB-S.
    void FecTexts();

    // The carrier search window of the low-symbol-rate search (CfrUpLimit, CfrLowLimit).
    CfrWindow CarrierWindow() const { return cfr_; }

private:
    void Memo(const std::string& line) const;
    bool Stv0910() const;
    uint32_t MasterClock() const;
    // The symbol rate in force is low for the tuner frequency set.
    bool LowSymbolRateNow() const;
    void CountSearch();
    // Writes a register of the path in use; a failure is logged "raté" and passed over.
    void WriteOrLog(uint16_t path1Reg, uint8_t value);
    void WriteCarrierInit(uint8_t high, uint8_t low);
    void WriteCarrierWindow();
    // TSCFGH bit 0 (the stream output's reset) inverted. A failed read logs `readFailure`; false at a
    // failed read or write.
    bool ToggleStreamReset(const char* readFailure);
    // The end of a search start or restart: the chosen search algorithm started again (nothing for the
    // items without a restart), the stream output's reset released, pulsed and released, the DC offset
    // compensation on. A failed write ends it.
    void Restart();
    // The DVB-S and DVB-S2 set-ups; false when DMDCFGMD could not be written.
    bool DvbSSetUp(bool enableFecAfterWrite);
    bool DvbS2SetUp(int eventItem);
    bool AutoSetUp(bool blind, const char* log);
    void TailA();
    void Bind();

    hw::Demod& demod_;
    receiver::ReceiverState& state_;
    TuningControls& t_;
    SearchControls& c_;
    widgets::RadioGroup& FplugChoiceRg_;
    DmdcfgmdPanel& dmdcfgmd_;
    const TuningView& view_;
    std::function<void()> retune_;
    CfrWindow cfr_;
    std::vector<QMetaObject::Connection> connections_;
};

} // namespace ondrel::frontend
