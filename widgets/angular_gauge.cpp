/*
 * Paints a round gauge into an image with QPainter. The setters store a changed limit or value and
 * request a repaint; render() then draws everything afresh from those three numbers, the palette
 * and the caption. The needle and the scale share the same start angle and sweep, and both turn
 * degrees into pixels through OnCircle, so they stay aligned.
 */
#include "widgets/angular_gauge.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ondrel::widgets {

namespace {

constexpr double StartAngle = 225; // Min
constexpr double Sweep = 270;      // clockwise to Max
constexpr int Divisions = 10;

QPointF OnCircle(QPointF centre, double radius, double degrees)
{
    const double a = degrees * std::numbers::pi / 180;
    // Image y grows downwards, so the sine is subtracted: 225 degrees lands left of and below the
    // centre.
    return {centre.x() + radius * std::cos(a), centre.y() - radius * std::sin(a)};
}

QString Number(double v)
{
    // Whole numbers lose their decimals: 3 gives "3", 2.5 gives "2.5". NaN and infinity fail the
    // comparison and so do not reach llround.
    return std::abs(v - std::round(v)) < 1e-9 ? QString::number(static_cast<long long>(std::llround(v)))
                                              : QString::number(v, 'f', 1);
}

} // namespace

const QColor AngularGauge::NeedleColor{200, 0, 0};
const QColor AngularGauge::FaceColor{250, 250, 240};

double NeedleAngle(double min, double max, double value)
{
    // Written as a negation so that a NaN limit is caught too, and so that equal limits do not
    // divide by zero.
    if (!(max > min) || !std::isfinite(value))
        return StartAngle;
    // For 0 to 100 and a value of 25 the share is 0.25, giving 225 - 67.5 = 157.5 degrees.
    const double share = std::clamp((value - min) / (max - min), 0.0, 1.0);
    return StartAngle - Sweep * share;
}

AngularGauge::AngularGauge(QWidget* parent) : DrawnControl(parent) { SetClickEvents(false); }

void AngularGauge::SetMin(double min)
{
    if (min == min_)
        return;
    min_ = min;
    update();
}

void AngularGauge::SetMax(double max)
{
    if (max == max_)
        return;
    max_ = max;
    update();
}

void AngularGauge::SetValue(double value)
{
    if (value == value_)
        return;
    value_ = value;
    update();
}

QImage AngularGauge::render()
{
    // A side of at least 1 keeps the image non-null, so the painter has something to draw on.
    QImage image(std::max(width(), 1), std::max(height(), 1), QImage::Format_ARGB32_Premultiplied);
    image.fill(palette().color(QPalette::Window));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    const double side = std::min(image.width(), image.height());
    const QPointF centre(image.width() / 2.0, image.height() / 2.0);
    const double radius = side / 2.0 - 2;
    p.setPen(QPen(Qt::darkGray, 1));
    p.setBrush(FaceColor);
    p.drawEllipse(centre, radius, radius);

    // The scale: the arc, the divisions and the end values.
    const double scale = radius * 0.82;
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::NoBrush);
    const QRectF arcBox(centre.x() - scale, centre.y() - scale, 2 * scale, 2 * scale);
    // Qt counts arcs in sixteenths of a degree, and a negative span runs clockwise.
    p.drawArc(arcBox, static_cast<int>(StartAngle * 16), static_cast<int>(-Sweep * 16));
    for (int d = 0; d <= Divisions; ++d) {
        const double a = StartAngle - Sweep * d / Divisions;
        // Divisions 0, 5 and 10 get the longer marks: both ends and the top, where 225 - 135 = 90.
        const double inner = d % 5 == 0 ? scale * 0.84 : scale * 0.92;
        p.drawLine(OnCircle(centre, inner, a), OnCircle(centre, scale, a));
    }
    QFont font = p.font();
    font.setPixelSize(std::max(7, static_cast<int>(side / 12)));
    p.setFont(font);
    const double labelRadius = scale * 0.98; // beside the scale's open ends
    const QSizeF label(side / 3, side / 10);
    for (const auto& [value, angle] : {std::pair{min_, StartAngle}, std::pair{max_, StartAngle - Sweep}}) {
        const QPointF at = OnCircle(centre, labelRadius, angle);
        p.drawText(QRectF(at - QPointF(label.width() / 2, label.height() / 2), label), Qt::AlignCenter, Number(value));
    }
    // The caption above the pivot, the value under it.
    const double line = side / 9;
    p.drawText(QRectF(centre.x() - radius, centre.y() - radius * 0.5, 2 * radius, line), Qt::AlignCenter, Caption());
    p.drawText(QRectF(centre.x() - radius / 2, centre.y() + radius * 0.22, radius, line), Qt::AlignCenter, Number(value_));

    // The needle.
    const double a = NeedleAngle(min_, max_, value_);
    p.setPen(QPen(NeedleColor, std::max(2.0, side / 50), Qt::SolidLine, Qt::RoundCap));
    p.drawLine(centre, OnCircle(centre, scale * 0.95, a));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawEllipse(centre, side / 30, side / 30);
    return image;
}

} // namespace ondrel::widgets
