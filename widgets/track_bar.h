#pragma once
// A track bar: a slider over whole steps from Min to Max with its Position.
//
// OnChange runs when, and only when, Position changes, whoever changes it: the user dragging or
// stepping the slider, SetPosition with a new value, or a new Min or Max that moves the position
// inside the range. Writing the position it already has runs nothing.
#include "widgets/control_types.h"

#include <QSlider>

namespace ondrel::widgets {

class TrackBar : public QSlider {
    Q_OBJECT
public:
    explicit TrackBar(QWidget* parent = nullptr);

    TNotifyEvent OnChange;

    int Min() const { return minimum(); }
    int Max() const { return maximum(); }
    int Position() const { return value(); }
    // A Min above Max, or a Max below Min, is refused (nothing changes).
    void SetMin(int min);
    void SetMax(int max);
    // Both ends at once (refused when max < min); the position is clamped into the new range.
    void SetRange(int min, int max);
    // Clamped into Min..Max.
    void SetPosition(int position) { setValue(position); }
};

} // namespace ondrel::widgets
