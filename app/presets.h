#pragma once
// The frequency and symbol-rate presets of the tuner panel and the OSCAR-100 grid. A preset copies a
// stored set-up into the tuning entries and runs the entries' own change handlers, so the hardware follows
// exactly as it does for a user's entry. Main thread only.
#include "receiver/receiver_state.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

class QLabel;
class QWidget;

namespace ondrel::widgets {
class TzGradBtn;
}

namespace ondrel::app {

// The tuning controls a preset writes, reached through the tuning area. Setting a radio group's item or
// the Doppler box runs its handler only when the value changes.
struct PresetTuningView {
    std::function<bool()> keepItChecked;                        // KeepItcheckbox
    std::function<void(const std::string&)> setOffsetSign;      // OffsetSignBtn's caption
    std::function<void(const std::string&)> setLnbOffsetText;   // MskLNBOffset
    std::function<void(const std::string&)> setFrequencyText;   // mskFrequency
    std::function<void()> frequencyChange;                      // mskFrequencyChange
    std::function<void(bool)> setDoppler;                       // DopplerCheckbox
    std::function<void(int)> setFplugItem;                      // FplugChoiceRg
    std::function<bool()> lnbEnabled;                           // RgLNB enabled
    std::function<void(int)> setLnbItem;                        // RgLNB
    std::function<void(int)> setTone22kItem;                    // Rg22kHz
    std::function<void()> readBackBandwidth;                    // the tuner bandwidth by NimKind
    std::function<void(const std::string&)> setSymbolRateText; // mskSymbolRate
    std::function<void()> symbolRateChange;                     // mskSymbolRateChange
};

class Presets {
public:
    // The preset buttons go on the tuner panel, the grid on its own floating panel.
    Presets(receiver::ReceiverState& state, QWidget* tunerPanel, QWidget* oscarPanel, PresetTuningView view);

    // Frequency preset n (1..8) and symbol-rate preset n (1..8).
    void btnConfigureFreqClick(int n);
    void btnConfigureSRClick(int n);
    // The grid's handlers: the pressed button is the grid button that has the focus.
    void btnConfigureFreqOscarClick();
    void btnConfigureSROscarClick();
    // The grid's "X": hides the grid.
    void CloseOscar100BtnClick();

    // Captions from the configuration (control name and text, e.g. "Freq1Btn", "10491 MHz"); names that are
    // not preset buttons are left alone.
    void SetCaption(const std::string& name, const std::string& text);

    std::array<widgets::TzGradBtn*, 8> FreqBtn{};
    std::array<widgets::TzGradBtn*, 8> SRBtn{};
    QLabel* OscarTitle = nullptr;
    widgets::TzGradBtn* CloseOscar100Btn = nullptr;
    std::vector<widgets::TzGradBtn*> OscarFrequencyButtons; // F1..F75 in the order of the grid's columns
    std::vector<widgets::TzGradBtn*> OscarSymbolRateButtons; // SR0..SR9, SR11

    // The hooks it was handed, for the completeness check after wiring.
    const PresetTuningView& View() const { return view_; }

private:
    std::string setting(const std::string& key) const;
    void buildPresetButtons(QWidget* tunerPanel);
    void buildGrid();
    // The grid button of the list that has the input focus, or nullptr.
    static widgets::TzGradBtn* focused(const std::vector<widgets::TzGradBtn*>& buttons);

    receiver::ReceiverState& state_;
    QWidget* oscarPanel_;
    PresetTuningView view_;
};

} // namespace ondrel::app
