#pragma once
// A control that shows a picture of its own normally (at its top-left corner, the control taking the
// picture's size), stretched over the control, or centred, with a transparent colour: pixels of that
// colour show the control's Color, or with RealTransparent whatever lies behind the control. With
// AutoBackColor the transparent colour is the picture's bottom-left pixel. Without a picture the
// control is white; where a picture does not cover the control, its Color (or, with RealTransparent,
// what lies behind) shows.
//
// The effects change the picture in place and repaint; on an empty picture they do nothing.
#include "widgets/drawn_control.h"
#include "widgets/fast_bmp.h"
#include "widgets/image_effects.h"

#include <optional>

namespace ondrel::widgets {

enum zcBitmapDraw : uint8_t { bdDrawNormal, bdDrawStretch, bdDrawCenter };

class TzcCustomBitmap : public DrawnControl {
    Q_OBJECT
public:
    static constexpr int kDefaultSize = 30;

    explicit TzcCustomBitmap(QWidget* parent = nullptr);

    // The picture, 32-bit; a null image when there is none.
    const QImage& BitMap() const { return fBitMap; }
    // Copies picture; drawn normally, the control takes its size (a side of 0 becomes 30).
    void SetBitMap(const QImage& picture);
    bool Transparent() const { return fTransparent; }
    void SetTransparent(bool on);
    bool RealTransparent() const { return fRealTransparent; }
    void SetRealTransparent(bool on);
    // A system colour here draws the picture opaque.
    TColor TransparentColor() const { return fTransparentColor; }
    // A new value also switches AutoBackColor off.
    void SetTransparentColor(TColor color);
    bool AutoBackColor() const { return fAutoColor; }
    void SetAutoBackColor(bool on);
    zcBitmapDraw DrawType() const { return fDrawType; }
    void SetDrawType(zcBitmapDraw type);
    // The control's own colour; the parent's until one is set.
    TColor Color() const;
    void SetColor(TColor color);

    // The noise effects draw from this; a generator of the fast picture's own unless set.
    TzFastBmp::RandomFn Random;

    // The picture rotated by Degrees into a new picture of the control's size, filled with the
    // transparent colour where nothing lands; a control of no size leaves no picture.
    void Rotate(double Degrees);
    void Darken(bool SaveBack, int Percent);
    void Lighten(bool SaveBack, int Percent);
    void GreyScale(bool SaveBack);
    void Raster(TzRast RasterPct);
    void BW();
    void Flip();
    void Mirror();
    void ReplaceColor(TColor OldColor, TColor NewColor);
    void ColorNoise(int Value);
    void BWNoise(int Value);
    void Contrast(int Value);
    void Saturation(int Value);
    void Sharpen(int Value);
    void Blur(int Value);
    void GaussianBlur(int Value);

    QImage render() override;

private:
    // Takes the transparent colour from the picture when AutoBackColor is on.
    void refreshAutoColor();
    // Whether pixels of the transparent colour let what lies behind show.
    bool seeThrough() const;
    void repaintArea();
    // Runs an effect on a non-empty picture, then repaints.
    template <class F>
    void effect(F&& f);
    template <class F>
    void fastEffect(F&& f);

    bool fRealTransparent = false;
    bool fAutoColor = false;
    QImage fBitMap;
    TColor fTransparentColor = clWhite;
    bool fTransparent = true;
    zcBitmapDraw fDrawType = bdDrawNormal;
    std::optional<TColor> fColor;
};

class TzBitmap final : public TzcCustomBitmap {
    Q_OBJECT
public:
    explicit TzBitmap(QWidget* parent = nullptr) : TzcCustomBitmap(parent) {}
};

} // namespace ondrel::widgets
