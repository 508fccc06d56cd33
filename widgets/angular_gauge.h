#pragma once
// An angular gauge: a needle over a 270-degree scale from Min (lower left) to Max (lower right), with
// ten divisions, the end values written beside the scale's ends, the caption above the pivot and the
// value under it. A value outside the scale puts the needle at the nearer end.
#include "widgets/drawn_control.h"

namespace ondrel::widgets {

// The needle's angle in degrees, counter-clockwise from the positive x axis: 225 at Min, -45 at Max,
// clamped to the scale; Min at or above Max puts it at Min.
double NeedleAngle(double min, double max, double value);

class AngularGauge : public DrawnControl {
    Q_OBJECT
public:
    explicit AngularGauge(QWidget* parent = nullptr);

    double Min() const { return min_; }
    double Max() const { return max_; }
    double Value() const { return value_; }
    void SetMin(double min);
    void SetMax(double max);
    void SetValue(double value);

    QImage render() override;

    // The colours it paints with, for tests.
    static const QColor NeedleColor;
    static const QColor FaceColor;

private:
    double min_ = 0;
    double max_ = 100;
    double value_ = 0;
};

} // namespace ondrel::widgets
