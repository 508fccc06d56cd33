/*
 * Keeps a 32-bit picture and composes it, on request, with a background and a transparent colour
 * into the image of the control. Property changes go through repaintArea(), which also sets how Qt
 * treats the area behind. The effects run through effect(), which skips an empty picture, updates
 * the automatic transparent colour, changes the picture and repaints; those working on a TzFastBmp
 * go through fastEffect() first. render() reads the resulting state and leaves the picture itself
 * untouched.
 */
#include "widgets/bitmap.h"

#include "widgets/parent_color.h"

#include <QPainter>

#include <algorithm>

namespace ondrel::widgets {

TzcCustomBitmap::TzcCustomBitmap(QWidget* parent) : DrawnControl(parent)
{
    resize(kDefaultSize, kDefaultSize);
}

void TzcCustomBitmap::SetBitMap(const QImage& picture)
{
    // render() reads scan lines as 32-bit pixels, so the picture is brought to that form here.
    fBitMap = picture.isNull() ? QImage() : picture.convertToFormat(QImage::Format_RGB32);
    if (fDrawType == bdDrawNormal)
        resize(picture.width() > 0 ? picture.width() : kDefaultSize,
               picture.height() > 0 ? picture.height() : kDefaultSize);
    // Must follow the new picture, since the automatic colour is read from it, and precede
    // repaintArea(), which depends on that colour.
    refreshAutoColor();
    repaintArea();
}

void TzcCustomBitmap::SetTransparent(bool on)
{
    if (on == fTransparent)
        return;
    fTransparent = on;
    repaintArea();
}

void TzcCustomBitmap::SetRealTransparent(bool on)
{
    if (on == fRealTransparent)
        return;
    fRealTransparent = on;
    repaintArea();
}

void TzcCustomBitmap::SetTransparentColor(TColor color)
{
    if (color == fTransparentColor)
        return;
    // Choosing a colour by hand ends the automatic one; otherwise the next refresh would overwrite
    // it.
    fAutoColor = false;
    fTransparentColor = color;
    repaintArea();
}

void TzcCustomBitmap::SetAutoBackColor(bool on)
{
    fAutoColor = on;
    refreshAutoColor();
    repaintArea();
}

void TzcCustomBitmap::SetDrawType(zcBitmapDraw type)
{
    if (type == fDrawType)
        return;
    fDrawType = type;
    repaintArea();
}

TColor TzcCustomBitmap::Color() const
{
    // The parent's colour is looked up at each call rather than stored, so a later change of it is
    // picked up.
    return fColor ? *fColor : ParentColor(this);
}

void TzcCustomBitmap::SetColor(TColor color)
{
    fColor = color;
    // A plain update is enough, because the control's own colour plays no part in seeThrough().
    update();
}

void TzcCustomBitmap::refreshAutoColor()
{
    // An empty picture has no pixel to read, so the previous colour stays.
    if (fAutoColor && !fBitMap.isNull())
        fTransparentColor = FromQRgb(fBitMap.pixel(0, fBitMap.height() - 1));
}

bool TzcCustomBitmap::seeThrough() const
{
    // A system colour matches no pixels in render(), so it cannot open the control to what lies
    // behind either.
    return fTransparent && fRealTransparent && !IsSystemColor(fTransparentColor);
}

void TzcCustomBitmap::repaintArea()
{
    // See-through pixels need the parent painted beneath them.
    setAttribute(Qt::WA_OpaquePaintEvent, !seeThrough());
    if (QWidget* parent = parentWidget())
        parent->update(geometry());
    update();
}

template <class F>
void TzcCustomBitmap::effect(F&& f)
{
    if (fBitMap.isNull())
        return;
    // Done before f runs: the effects' lambdas read fTransparentColor through this, so they work
    // with the colour of the present picture.
    refreshAutoColor();
    f(fBitMap);
    repaintArea();
}

template <class F>
void TzcCustomBitmap::fastEffect(F&& f)
{
    effect([&](QImage& picture) {
        TzFastBmp fast(picture);
        // An unset Random must not be copied, or it would replace the fast picture's own
        // generator.
        if (Random)
            fast.Random = Random;
        f(fast);
        // The effect worked on the fast picture, so its result has to be written back into
        // fBitMap.
        picture = fast.ToImage();
    });
}

void TzcCustomBitmap::Rotate(double Degrees)
{
    effect([&](QImage& picture) {
        picture = RotatedImage(picture, width(), height(), Degrees, fTransparentColor);
    });
}

void TzcCustomBitmap::Darken(bool SaveBack, int Percent)
{
    effect([&](QImage& picture) { DarkenImage(picture, SaveBack, Percent, fTransparentColor); });
}

void TzcCustomBitmap::Lighten(bool SaveBack, int Percent)
{
    effect([&](QImage& picture) { LightenImage(picture, SaveBack, Percent, fTransparentColor); });
}

void TzcCustomBitmap::GreyScale(bool SaveBack)
{
    effect([&](QImage& picture) { GreyScaleImage(picture, SaveBack, fTransparentColor); });
}

void TzcCustomBitmap::Raster(TzRast RasterPct)
{
    effect([&](QImage& picture) { RasterImage(picture, RasterPct, fTransparentColor); });
}

void TzcCustomBitmap::BW()
{
    effect([](QImage& picture) { BWImage(picture); });
}

void TzcCustomBitmap::Flip()
{
    effect([](QImage& picture) { FlipImage(picture); });
}

void TzcCustomBitmap::Mirror()
{
    effect([](QImage& picture) { MirrorImage(picture); });
}

void TzcCustomBitmap::ReplaceColor(TColor OldColor, TColor NewColor)
{
    effect([&](QImage& picture) { ReplaceColorImage(picture, OldColor, NewColor); });
}

void TzcCustomBitmap::ColorNoise(int Value)
{
    fastEffect([&](TzFastBmp& fast) { fast.ColorNoise(Value); });
}

void TzcCustomBitmap::BWNoise(int Value)
{
    fastEffect([&](TzFastBmp& fast) { fast.BWNoise(Value); });
}

void TzcCustomBitmap::Contrast(int Value)
{
    fastEffect([&](TzFastBmp& fast) { fast.Contrast(Value); });
}

void TzcCustomBitmap::Saturation(int Value)
{
    fastEffect([&](TzFastBmp& fast) { fast.Saturation(Value); });
}

void TzcCustomBitmap::Sharpen(int Value)
{
    fastEffect([&](TzFastBmp& fast) { fast.Sharpen(Value); });
}

void TzcCustomBitmap::Blur(int Value)
{
    fastEffect([&](TzFastBmp& fast) { fast.Blur(Value); });
}

void TzcCustomBitmap::GaussianBlur(int Value)
{
    fastEffect([&](TzFastBmp& fast) { fast.GaussianBlur(Value); });
}

QImage TzcCustomBitmap::render()
{
    const int W = width();
    const int H = height();
    QImage out(std::max(W, 1), std::max(H, 1), QImage::Format_ARGB32_Premultiplied);
    if (fBitMap.isNull()) {
        out.fill(Qt::white);
        return out;
    }
    // An effect may have changed the bottom-left pixel since the last refresh.
    refreshAutoColor();

    QImage picture;
    switch (fDrawType) {
    case bdDrawNormal:
        picture = fBitMap;
        break;
    case bdDrawStretch:
        picture = fBitMap.scaled(out.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
        break;
    case bdDrawCenter: {
        picture = QImage(out.size(), QImage::Format_RGB32);
        // The margins get the transparent colour, so where that colour is left out below they show
        // the background like other transparent pixels.
        picture.fill(ToQRgb(fTransparentColor));
        QPainter painter(&picture);
        // A 40-pixel picture in a 100-pixel control starts at 30; a larger picture gets a negative
        // offset and is cropped by the painter.
        painter.drawImage((W - fBitMap.width()) / 2, (H - fBitMap.height()) / 2, fBitMap);
        break;
    }
    }

    const bool opaque = IsSystemColor(fTransparentColor) || !fTransparent;
    const bool through = seeThrough();
    // The background goes in first; pixels skipped in the loop simply keep it.
    out.fill(through ? QColor(Qt::transparent) : QColor::fromRgb(ToQRgb(Color())));
    // The top byte is masked off on both sides, so only red, green and blue are compared.
    const QRgb clear = ToQRgb(fTransparentColor) & 0x00FFFFFFu;
    // Drawn normally, the picture may be smaller or larger than the control; the smaller extent
    // keeps both scan lines within bounds.
    const int w = std::min(W, picture.width());
    const int h = std::min(H, picture.height());
    for (int y = 0; y < h; ++y) {
        const auto* from = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        auto* to = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < w; ++x) {
            if (opaque || (from[x] & 0x00FFFFFFu) != clear)
                to[x] = 0xFF000000u | from[x];
        }
    }
    return out;
}

} // namespace ondrel::widgets
