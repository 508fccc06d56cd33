#pragma once
// Where every control of the receiver window sits: one table, keyed by the controls' names, that the
// window applies once all its areas have made their controls. The areas make their controls anywhere;
// this table gives the designed panel sizes and each control's panel (or block) and rectangle, so the
// arrangement is read and changed in one place. A row whose control does not exist is passed over; a row
// with a caption makes a plain label of that name and text when no control has the name.
//
// The normal view shows the tuner panel (left), the decoding panel (right), the instruments and the quit
// panel (below) around the video; the settings panel, with the video's frame, shows in the expert view.
#include <span>

class QWidget;

namespace ondrel::app::layout {

struct Placement {
    const char* name;           // the control
    const char* parent;         // the panel or block it sits on; nullptr: where it is
    int x, y;
    int width = 0, height = 0;  // 0: as made
    int columns = 0;            // radio groups: columns of items (0: as made)
    const char* caption = nullptr; // a label made when no control has the name
    bool wrap = false;          // labels: the text wraps onto the lines the height gives
};

std::span<const Placement> WindowPlacements();

// Applies the table to the controls under `window`.
void ApplyPlacements(QWidget* window);

} // namespace ondrel::app::layout
