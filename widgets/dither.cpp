/*
 * Fills the pattern on the first call and returns that same image afterwards; 16 of its 64 pixels
 * are white, for example (1, 1) but not (1, 2).
 */
#include "widgets/dither.h"

#include "widgets/color.h"

namespace ondrel::widgets {

const QImage& DitherPattern()
{
    static const QImage pattern = [] {
        QImage image(8, 8, QImage::Format_RGB32);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                image.setPixel(x, y, ToQRgb((x % 2 == 1 && y % 2 == 1) ? clWhite : clSilver));
        return image;
    }();
    return pattern;
}

} // namespace ondrel::widgets
