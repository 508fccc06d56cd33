#pragma once
// The displays on the front panel of the Pro and "+" boards: a Digole serial display and an OLED on device
// A's I2C bus, switched on by the configuration (OledDisplayOn, DigoleDisplayOn and the Digole type). The
// start-up sets them up and writes their layout; after that one call per value writes it where each display
// shows it (the Digole display at its DisplayValueColumns column). Nothing is written to a display before
// its set-up succeeded (the start-up layout shows the values of that moment). A display whose set-up or a
// later write is refused is switched off, with a line in the log, and nothing more is sent to it. Main
// thread only.
#include "hardware/displays/digole.h"
#include "hardware/displays/display_bus.h"
#include "hardware/displays/oled.h"
#include "receiver/receiver_state.h"

#include <cstdint>
#include <functional>
#include <string>

namespace ondrel::frontend {

// What the start-up layout shows besides the fixed texts.
struct FrontPanelStart {
    std::string nimName;   // NimNameTxt's caption
    bool inputB = false;   // FplugChoiceRg on "B"
    std::string frequency; // the edit text of the frequency entry (kHz)
    std::string symbolRate; // the edit text of the symbol-rate entry (kS/s)
};

class FrontPanelDisplays {
public:
    FrontPanelDisplays(hw::DisplayBus bus, receiver::ReceiverState& state, std::function<void(const std::string&)> memo);

    // Start-up: the Digole display by its type, then the OLED, each only when the configuration asked for
    // it; a failed set-up writes its log line and clears its flag.
    void StartUp(const FrontPanelStart& start);

    // The values as the handlers show them: the frequency and symbol rate as their entries show them, the RF
    // level in dBm, the MER as its text on the window.
    void Frequency(const std::string& editText);
    void SymbolRate(const std::string& editText);
    void RfLevel(int dbm);
    void Mer(const std::string& noiseText);

    // A text on the Digole display at (column, row), on the OLED at (column, page) in font 1 or 2; nothing
    // when that display is off or not set up yet. The tuner handling writes the input choice through these.
    void DigoleText(int column, int row, const std::string& text);
    void OledText(int column, int page, const std::string& text, int font);

    hw::Digole& digole() { return digole_; }
    hw::Oled& oled() { return oled_; }

private:
    void StartDigole(const FrontPanelStart& start);
    void StartOled(const FrontPanelStart& start);
    // A refused write switches the display off.
    void DigoleWritten(bool ok);
    void OledWritten(bool ok);
    void Memo(const std::string& line) const;

    hw::Digole digole_;
    hw::Oled oled_;
    bool digoleReady_ = false; // set up by the start-up
    bool oledReady_ = false;
    receiver::ReceiverState& state_;
    std::function<void(const std::string&)> memo_;
};

} // namespace ondrel::frontend
