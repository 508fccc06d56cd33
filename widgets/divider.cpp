/*
 * Draws two adjacent one-pixel lines into a transparent image, which the base class paints over
 * the parent's background.
 */
#include "widgets/divider.h"

#include "widgets/set_if_changed.h"

#include <QPainter>

#include <algorithm>

namespace ondrel::widgets {

namespace {
constexpr int minimumSide = 2;
}

TzDivider::TzDivider(QWidget* parent) : DrawnControl(parent)
{
    // The base class declares its controls opaque; left so, Qt would not paint the parent under
    // the transparent pixels.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    // Qt keeps every resize, the setters' included, at two pixels or more.
    setMinimumSize(minimumSide, minimumSide);
    SetHeight(50);
    SetWidth(50);
}

void TzDivider::SetOrientation(doType orientation)
{
    if (SetIfChanged(fOrientation, orientation))
        update();
}

void TzDivider::SetRaised(bool raised)
{
    if (SetIfChanged(fRaised, raised))
        update();
}

void TzDivider::SetWidth(int width) { resize(std::max(width, minimumSide), height()); }

void TzDivider::SetHeight(int height) { resize(width(), std::max(height, minimumSide)); }

QImage TzDivider::render()
{
    // Both lines are written without a bounds check, so the image needs at least two rows and two
    // columns.
    const int w = std::max(width(), minimumSide);
    const int h = std::max(height(), minimumSide);
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // Sunken and horizontal, row 0 gets the shadow colour and row 1 the highlight; raised swaps
    // them.
    const QRgb first = ToQRgb(fRaised ? clBtnHighlight : clBtnShadow);
    const QRgb second = ToQRgb(fRaised ? clBtnShadow : clBtnHighlight);
    if (fOrientation == doVert) {
        for (int y = 0; y < h; ++y) {
            image.setPixel(0, y, first);
            image.setPixel(1, y, second);
        }
    } else {
        for (int x = 0; x < w; ++x) {
            image.setPixel(x, 0, first);
            image.setPixel(x, 1, second);
        }
    }
    return image;
}

} // namespace ondrel::widgets
