// The angular gauge: where its needle points for a value, and its picture drawn offscreen.
#include "support/qt_environment.h"

#include "widgets/angular_gauge.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace ondrel::testing {
namespace {

::testing::Environment* const qt = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

TEST(AngularGauge, NeedleAngleOverTheScale)
{
    struct Case {
        double min, max, value, angle;
    };
    const Case cases[] = {
        {-5, 45, -5, 225},    {-5, 45, 45, -45},   {-5, 45, 20, 90},   // the middle points up
        {-5, 45, 100, -45},   {-5, 45, -50, 225},  // outside the scale: the nearer end
        {-110, -10, -60, 90}, {-5, 15, 10, 22.5},  // three quarters of 270 degrees
        {10, 10, 5, 225},     {10, 0, 5, 225},     // no scale
        {0, 100, std::nan(""), 225},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(widgets::NeedleAngle(c.min, c.max, c.value), c.angle) << c.min << ".." << c.max << " at " << c.value;
}

// Whether the needle colour lies on the ray from the centre at `degrees`, between 30 % and 70 % of the
// radius.
bool NeedleOnRay(const QImage& image, double degrees)
{
    const double a = degrees * std::numbers::pi / 180;
    const QPointF centre(image.width() / 2.0, image.height() / 2.0);
    const double radius = std::min(image.width(), image.height()) / 2.0;
    int hits = 0;
    for (double f = 0.3; f <= 0.7; f += 0.1) {
        const QPoint p(static_cast<int>(std::lround(centre.x() + f * radius * std::cos(a))),
                       static_cast<int>(std::lround(centre.y() - f * radius * std::sin(a))));
        const QColor c = image.pixelColor(p);
        hits += c.red() > 150 && c.green() < 80 && c.blue() < 80;
    }
    return hits == 5;
}

TEST(AngularGauge, RenderDrawsTheNeedleWhereTheValueIs)
{
    widgets::AngularGauge gauge;
    gauge.resize(120, 120);
    gauge.SetCaption("RF Power");
    gauge.SetMin(-110);
    gauge.SetMax(-10);
    gauge.SetValue(-60);
    QImage image = gauge.render();
    ASSERT_EQ(image.size(), QSize(120, 120));
    EXPECT_TRUE(NeedleOnRay(image, 90));
    EXPECT_FALSE(NeedleOnRay(image, 225));

    gauge.SetValue(-200); // below the scale: at its start
    image = gauge.render();
    EXPECT_TRUE(NeedleOnRay(image, 225));
    EXPECT_FALSE(NeedleOnRay(image, 90));

    // A new maximum moves the needle of the same value.
    gauge.SetMin(-5);
    gauge.SetMax(45);
    gauge.SetValue(45);
    EXPECT_TRUE(NeedleOnRay(gauge.render(), -45));
    gauge.SetMax(90);
    EXPECT_TRUE(NeedleOnRay(gauge.render(), 225 - 270 * 50.0 / 95));

    // The face inside the scale is the gauge's own colour away from the needle.
    const QImage face = gauge.render();
    EXPECT_EQ(face.pixelColor(35, 60), widgets::AngularGauge::FaceColor);
}

} // namespace
} // namespace ondrel::testing
