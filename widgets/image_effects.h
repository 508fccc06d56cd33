#pragma once
// In-place effects on a 32-bit picture, as the bitmap control offers them. A null picture is left as
// it is by every effect. "back" is the picture's transparent colour: with SaveBack its pixels keep
// their colour, and the raster patterns paint it.
#include "widgets/color.h"

#include <QImage>

#include <cstdint>

namespace ondrel::widgets {

enum TzRast : uint8_t { Rast25, Rast50, Rast75 };

// A width × height picture filled with back that receives source rotated by degrees about the centres
// of both; pixels that would come from outside the source keep back. A size of 0 gives a null picture.
QImage RotatedImage(const QImage& source, int width, int height, double degrees, TColor back);
// Every component less (Darken) or more (Lighten) by Round(percent × 2.55) (exact, halves to even),
// percent limited to 0…100.
void DarkenImage(QImage& image, bool saveBack, int percent, TColor back);
void LightenImage(QImage& image, bool saveBack, int percent, TColor back);
// Each pixel becomes the grey Round(0.3 R + 0.59 G + 0.11 B).
void GreyScaleImage(QImage& image, bool saveBack, TColor back);
// Paints back at the positions of the pattern: Rast25 a quarter of the pixels in a staggered grid,
// Rast50 a checkerboard, Rast75 each Rast25 position with its right and lower neighbours.
void RasterImage(QImage& image, TzRast pattern, TColor back);
// Pixels of the white background stay white, every other pixel turns black.
void BWImage(QImage& image);
void FlipImage(QImage& image);
void MirrorImage(QImage& image);
void ReplaceColorImage(QImage& image, TColor oldColor, TColor newColor);

} // namespace ondrel::widgets
