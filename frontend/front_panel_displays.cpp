/*
 * Drives two optional front-panel displays, writing a fixed layout at start-up and single values
 * afterwards. StartUp must come first: until a display's set-up succeeds its ready flag is false
 * and value calls do nothing for it. Value methods pass through DigoleText and OledText, which
 * check the flags, write, and hand the result to DigoleWritten or OledWritten. A refused write
 * clears the display's enable flag in the shared receiver state, so the other display carries on
 * alone. The Digole value columns are also kept in that state, set by the layout chosen at
 * start-up.
 */
#include "front_panel_displays.h"

#include <array>
#include <span>
#include <utility>
#include <vector>

namespace ondrel::frontend {

namespace {

// The Digole layouts: by type "22", "26" and any other.
enum class DigoleLayout { Basic, Type22, Type26 };

// The comparison is exact, so a type with blanks around it falls to the Basic layout.
DigoleLayout LayoutOf(const std::string& type)
{
    if (type == "22")
        return DigoleLayout::Type22;
    if (type == "26")
        return DigoleLayout::Type26;
    return DigoleLayout::Basic;
}

struct PlacedText {
    uint8_t column;
    uint8_t row;
    std::string text;
};

// Layout "26" frames a four-point constellation: a box with its two axes, a circle and four dots.
// Coordinates above 255 go as 255 and the rest.
const std::array<std::vector<uint8_t>, 8>& ConstellationFrame()
{
    // Built on the first call and then reused. The commands are vectors because their lengths
    // differ: an x of 239 takes one byte, while 291 takes two, 255 and 36.
    static const std::array<std::vector<uint8_t>, 8> frame = {{
        {'D', 'R', 215, 137, 255, 59, 237},    // rectangle 215,137 to 314,237
        {'L', 'N', 255, 10, 137, 255, 10, 237}, // line 265,137 to 265,237
        {'L', 'N', 215, 187, 255, 59, 187},    // line 215,187 to 314,187
        {'C', 'C', 255, 10, 187, 37, 0, 0},    // circle at 265,187, radius 37, not filled
        {'C', 'C', 239, 161, 3, 1, 0},         // dots of radius 3 at 239,161, 291,161, 239,214, 291,214
        {'C', 'C', 255, 36, 161, 3, 1, 0},
        {'C', 'C', 239, 214, 3, 1, 0},
        {'C', 'C', 255, 36, 214, 3, 1, 0},
    }};
    return frame;
}

// Tuner input, frequency, symbol rate, RF level and MER columns of each layout.
constexpr std::array<uint8_t, 5> BasicColumns = {4, 6, 5, 9, 5};
// The first three columns repeat where StartDigole places the tuner, frequency and symbol rate in
// the same layout, here 9, 9 and 7. Both must change together, or later values would land beside
// the ones written at start-up.
constexpr std::array<uint8_t, 5> Type22Columns = {9, 9, 7, 15, 10};
constexpr std::array<uint8_t, 5> Type26Columns = {11, 10, 7, 15, 10};

} // namespace

// Members are initialised in declaration order, digole_ before oled_, so the bus is still intact
// when the first display takes it and is moved into the second. Swapping the declarations would
// hand digole_ a moved-from bus. The state is held by reference and must outlive this object.
FrontPanelDisplays::FrontPanelDisplays(hw::DisplayBus bus, receiver::ReceiverState& state,
                                       std::function<void(const std::string&)> memo)
    : digole_(bus), oled_(std::move(bus)), state_(state), memo_(std::move(memo))
{
}

void FrontPanelDisplays::Memo(const std::string& line) const
{
    if (memo_)
        memo_(line);
}

// The two set-ups are independent: a Digole display that fails does not keep the OLED from
// starting.
void FrontPanelDisplays::StartUp(const FrontPanelStart& start)
{
    if (state_.DigoleDisplayOn)
        StartDigole(start);
    if (state_.OledDisplayOn)
        StartOled(start);
}

void FrontPanelDisplays::StartDigole(const FrontPanelStart& start)
{
    const DigoleLayout layout = LayoutOf(state_.ConfigSettings.get("Digole").value_or(""));
    bool initialised = false;
    switch (layout) {
    case DigoleLayout::Basic: initialised = digole_.DigoleInit(); break;
    case DigoleLayout::Type22: initialised = digole_.DigoleInit22(); break;
    case DigoleLayout::Type26: initialised = digole_.DigoleInit26(); break;
    }
    if (!initialised) {
        Memo(layout == DigoleLayout::Type22   ? "Digole22 init ERROR"
             : layout == DigoleLayout::Type26 ? "Digole26 init ERROR"
                                              : "Digole init ERROR");
        // Clearing the flag here, with digoleReady_ still false, makes later value calls return
        // without touching the bus.
        state_.DigoleDisplayOn = false;
        return;
    }
    Memo(" Digole init OK");
    // Set before the layout is written and not cleared later; if a write is refused, the enable
    // flag alone blocks further output.
    digoleReady_ = true;

    const std::string edition = state_.BoardEdition.Pro ? "Rendax-PRO" : "Rendax-V2";
    const std::string tuner = start.inputB ? "TUNER B " : "TUNER A ";
    const std::string frequency = start.frequency + " KHz";
    const std::string symbolRate = start.symbolRate + " KS/s";
    std::vector<PlacedText> texts;
    switch (layout) {
    case DigoleLayout::Basic:
        // Values start one column after their label: "Freq:" fills columns 0 to 4 and the number
        // starts at 6, "SR:" fills 0 to 2 and its number starts at 4 or later, here 5. RF level
        // and MER get labels only, as their values arrive through RfLevel and Mer.
        texts = {{0, 0, edition}, {0, 1, start.nimName}, {4, 2, tuner}, {0, 3, "Freq:"}, {6, 3, frequency},
                 {0, 4, "SR:"}, {5, 4, symbolRate}, {0, 5, "RF level:"}, {0, 6, "MER:"}};
        state_.DisplayValueColumns = BasicColumns;
        break;
    case DigoleLayout::Type22:
        texts = {{1, 0, edition}, {1, 1, start.nimName}, {9, 2, tuner}, {0, 3, "Freq:"}, {9, 3, frequency},
                 {0, 4, "SR:"}, {7, 4, symbolRate}, {0, 5, "RF level:"}, {0, 6, "MER:"}};
        state_.DisplayValueColumns = Type22Columns;
        break;
    case DigoleLayout::Type26:
        // This layout leaves out the module name.
        texts = {{4, 0, edition}, {11, 2, tuner}, {0, 3, "Freq:"}, {10, 3, frequency},
                 {0, 4, "SR:"}, {7, 4, symbolRate}, {0, 5, "RFlevel:"}, {0, 6, "MER:"}};
        state_.DisplayValueColumns = Type26Columns;
        break;
    }
    // Once one write is refused, the short-circuit skips the remaining texts and frame commands,
    // and the refusal is reported once after the loops.
    bool written = true;
    for (const PlacedText& t : texts)
        written = written && digole_.DigoleSetTextPosition(t.column, t.row) && digole_.DigoleWriteText(t.text);
    if (layout == DigoleLayout::Type26)
        for (const auto& command : ConstellationFrame())
            written = written && digole_.DigoleSendText(std::span<const uint8_t>(command));
    DigoleWritten(written);
}

void FrontPanelDisplays::StartOled(const FrontPanelStart& start)
{
    // The address has to be set before OledInit, which is the first access to the display.
    oled_.OledI2cAddress = hw::Oled::ReceiverAddress;
    if (!oled_.OledInit()) {
        Memo("Oled init ERROR");
        state_.OledDisplayOn = false;
        return;
    }
    Memo("Oled init OK");
    oledReady_ = true;
    // Clearing comes first, as it would otherwise wipe the texts; the chain stops at the first
    // refusal.
    const bool written = oled_.OledClear() && oled_.OledWriteText(40, 0, start.inputB ? "Tuner B" : "Tuner A", 2) &&
                         oled_.OledWriteText(0, 3, "Freq: " + start.frequency + " KHz", 1) &&
                         oled_.OledWriteText(0, 4, "SR:   " + start.symbolRate + " kS/s", 1) &&
                         oled_.OledWriteText(0, 6, "RF level:      ", 1) &&
                         oled_.OledWriteText(0, 7, "MER:           ", 1);
    OledWritten(written);
}

void FrontPanelDisplays::DigoleWritten(bool ok)
{
    // A display already switched off is ignored, so its failure is logged once rather than on each
    // later call.
    if (ok || !state_.DigoleDisplayOn)
        return;
    state_.DigoleDisplayOn = false;
    Memo("Digole display not answering, switched off");
}

void FrontPanelDisplays::OledWritten(bool ok)
{
    if (ok || !state_.OledDisplayOn)
        return;
    state_.OledDisplayOn = false;
    Memo("Oled display not answering, switched off");
}

void FrontPanelDisplays::DigoleText(int column, int row, const std::string& text)
{
    // Both flags are needed: the configuration can enable the display before StartUp has set it
    // up, and a failure can disable it afterwards.
    if (!state_.DigoleDisplayOn || !digoleReady_)
        return;
    // The text is sent just when the position was accepted, so it cannot appear at the previous
    // position. Column and row are narrowed to 8 bits and must lie in 0 to 255.
    DigoleWritten(digole_.DigoleSetTextPosition(static_cast<uint8_t>(column), static_cast<uint8_t>(row)) &&
                  digole_.DigoleWriteText(text));
}

void FrontPanelDisplays::OledText(int column, int page, const std::string& text, int font)
{
    if (!state_.OledDisplayOn || !oledReady_)
        return;
    OledWritten(oled_.OledWriteText(column, page, text, font));
}

// The Digole display gets the bare number at its layout's column, while the OLED line is rewritten
// with its label and unit.
void FrontPanelDisplays::Frequency(const std::string& editText)
{
    DigoleText(state_.DisplayValueColumns[1], 3, editText);
    OledText(0, 3, "Freq: " + editText + " KHz", 1);
}

void FrontPanelDisplays::SymbolRate(const std::string& editText)
{
    DigoleText(state_.DisplayValueColumns[2], 4, editText);
    OledText(0, 4, "SR:      " + editText + " kS/s", 1);
}

void FrontPanelDisplays::RfLevel(int dbm)
{
    // The trailing blank covers the leftover of a value one character longer: "-65dBm " fully
    // overwrites "-100dBm".
    DigoleText(state_.DisplayValueColumns[3], 5, std::to_string(dbm) + "dBm ");
    OledText(0, 6, "RF level:  " + std::to_string(dbm) + " dBm  ", 1);
}

void FrontPanelDisplays::Mer(const std::string& noiseText)
{
    // The three blanks erase what remains of a previous text up to three characters longer; the
    // OLED line carries two for the same purpose.
    DigoleText(state_.DisplayValueColumns[4], 6, noiseText + "   ");
    OledText(0, 7, "MER:        " + noiseText + "  ", 1);
}

} // namespace ondrel::frontend
