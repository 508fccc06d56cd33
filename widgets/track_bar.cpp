/*
 * Sets up a horizontal slider over 0 to 10 and passes its valueChanged signal to OnChange when one
 * is set. Range writes are checked first because QSlider would otherwise move the other end along.
 */
#include "widgets/track_bar.h"

namespace ondrel::widgets {

TrackBar::TrackBar(QWidget* parent) : QSlider(Qt::Horizontal, parent)
{
    setRange(0, 10);
    setPageStep(1);
    setSingleStep(1);
    setTickPosition(QSlider::TicksBelow);
    setTickInterval(1);
    connect(this, &QSlider::valueChanged, this, [this](int) {
        if (OnChange)
            OnChange(this);
    });
}

void TrackBar::SetMin(int min)
{
    if (min <= maximum())
        setMinimum(min);
}

void TrackBar::SetMax(int max)
{
    if (max >= minimum())
        setMaximum(max);
}

void TrackBar::SetRange(int min, int max)
{
    if (max >= min)
        setRange(min, max);
}

} // namespace ondrel::widgets
