#pragma once
// The receiver window's texts: its title by the front-end module found, the English captions the
// configuration read puts on the controls (in their order, keyed by the controls' names), and the
// program's licence. Pure data.
#include <cstdint>
#include <span>
#include <string>

namespace ondrel::app::layout {

// The designed (French) title, kept for an unknown module.
extern const char* const DesignedTitle;

// The title for NimKind: kinds 1, 2, 4; 3; 5, 6; 7; any other kind keeps the designed title.
std::string WindowTitle(uint8_t nimKind);

// One English caption: the control's name and its text. The row whose name is empty stands for the
// window's title, which is set at that point of the order.
struct CaptionRow {
    const char* name;
    const char* text;
};
// Every caption in its order; the window applies the rows whose control exists.
std::span<const CaptionRow> EnglishCaptions();

// The text of the licence panel.
extern const char* const LicenceText;

} // namespace ondrel::app::layout
