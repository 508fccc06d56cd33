#pragma once
// The colour a control takes from the widget it sits on.
#include "widgets/color.h"

class QWidget;

namespace ondrel::widgets {

// The background colour of control's parent (a movable panel's own Color); button face without one.
TColor ParentColor(const QWidget* control);

} // namespace ondrel::widgets
