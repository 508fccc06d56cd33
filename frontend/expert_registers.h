#pragma once
// The expert register panels: each demodulator function has a setter bound to its control, which writes
// the chip and reads the value back with its getter, and a getter, which reads the chip and shows it
// (I/Q compensations, AGC1 and AGC2 loops, I/Q mode and swap, Viterbi and equaliser set-up,
// constellation mode, point of measure and speed, the Viterbi thresholds, the timing-lock detection
// levels, the stream's error bit and the crossing of the two stream outputs); with them the three report
// fields of the reports area, whose texts become settings, and the audio level.
//
// Getters fill their controls under the display guard, so a getter never runs a setter: it only shows
// what the chip holds. Failures are values: a setter logs its fixed text or stops, a getter leaves what
// its controls showed. Main thread only.
#include "frontend/display_guard.h"
#include "frontend/expert_controls.h"
#include "frontend/search_controls.h"

#include "hardware/demod.h"
#include "receiver/receiver_state.h"

#include <QMetaObject>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QLineEdit;

namespace ondrel::widgets {
class TzcWaveVolume;
}

namespace ondrel::frontend {

// What the handlers need of the window besides their own controls. Every member may be left empty.
struct ExpertView {
    std::function<void(const std::string&)> memo; // one line to the log memo
    widgets::TzcWaveVolume* zcWaveVolume2 = nullptr; // the program's sound volume
};

class ExpertRegisters {
public:
    // Binds the controls' events to the setters (RgDCoffsetComp, on the settings panel, reaches
    // RgDCoffsetCompClick through the carrier search's hook).
    ExpertRegisters(hw::Demod& demod, receiver::ReceiverState& state, ExpertControls& controls,
                    SearchControls& search, DisplayGuard& guard, ExpertView view);
    ~ExpertRegisters();
    ExpertRegisters(const ExpertRegisters&) = delete;
    ExpertRegisters& operator=(const ExpertRegisters&) = delete;

    // The report fields (antenna direction and gain, preamplifier gain), which the reports area shows:
    // each change of their text runs its handler.
    void BindReportFields(QLineEdit* DirAntenne, QLineEdit* GainAntenne, QLineEdit* GainPreampli);

    // The setters: each does nothing while a display fills the controls.
    void RgIQAmplitudeCompClick();
    void RgDCoffsetCompClick();
    void RgIQQuadratureCompClick();
    void RgTSerrorBitClick(); // TSCFGH := 0x80 for 'ON', 0x82 otherwise; a refused write is logged
    void setSTV0903AGC1betaAndPwm();
    void RgAGC1SpeedClick();
    void setSTV0903AGC2Coef();
    void SetIQswapMode();
    void SetEqualCfg();
    void SetConstellModeAndPointOfMeasure();
    void SetConstellSpeed();
    void SetKDIV78();
    void SetVTH78();
    void SetTimingLockDetectLevel();
    void SetTScroise();
    void GainAntenneChange();
    void DirAntenneChange();
    void GainPreampliChange();
    void setAudioLevel();

    // The getters and displays.
    void getIQCompensationState();
    void getSTV0903AGC1betaAndPWM();
    void getAGC1Speed();
    void getSTV0903AGC2Coef();
    void AfficheIQmode();
    void getIQswapState(); // the refresh tick's, while the expert panel shows
    void getViterbiConfig();
    void AfficheEqualCfg();
    void AfficheConstellModeAndPointOfMeasure();
    void AfficheConstellSpeed();
    void GetKDIV78();
    void GetVTH78();
    void GetTimingLockDetectLevel();

    // The hooks it was handed, for the completeness check after wiring.
    const ExpertView& View() const { return view_; }

private:
    void Memo(const std::string& line) const;
    bool Writing() const { return !guard_.Filling(); }
    // One of the I/Q compensations from its radio group; a refused write logs `failure`; then the
    // compensations are shown as the chip holds them.
    void SetCompensation(bool (*write)(hw::Demod&, uint8_t), const widgets::RadioGroup& group, const char* failure);
    // A register a bar sets whole (KDIV78, VTH78): written from the bar, its text on success; shown from
    // the chip in both.
    void SetBarRegister(uint16_t path1Reg, const widgets::TrackBar& bar, QLabel& text);
    void ShowBarRegister(uint16_t path1Reg, widgets::TrackBar& bar, QLabel& text);
    void Bind();

    hw::Demod& demod_;
    receiver::ReceiverState& state_;
    ExpertControls& c_;
    SearchControls& search_;
    DisplayGuard& guard_;
    ExpertView view_;
    QLineEdit* DirAntenne_ = nullptr;
    QLineEdit* GainAntenne_ = nullptr;
    QLineEdit* GainPreampli_ = nullptr;
    std::vector<QMetaObject::Connection> reportFields_;
};

} // namespace ondrel::frontend
