#pragma once
// The rocker switch: a bevelled lever tilted one way when on and the other way when off, with a small
// lamp lit in OnColor or OffColor, and the caption beside it. A switch that is off is switched on by
// pressing the lower face of the lever, one that is on is switched off by pressing the upper face.
#include "widgets/custom_on_off.h"

namespace ondrel::widgets {

class TzcLightOnOff : public TzcCustomOnOff {
    Q_OBJECT
public:
    explicit TzcLightOnOff(QWidget* parent = nullptr);

    // 1 … 3 (values outside are brought into range); the control is at least 10·Size + 18 wide and
    // 10·Size + 33 high.
    int Size() const { return fSize; }
    void SetSize(int size);
    TColor OnColor() const { return fOnCol; }
    void SetOnColor(TColor color);
    TColor OffColor() const { return fOffCol; }
    void SetOffColor(TColor color);

    // The lever box (left, top, right, bottom) and the caption box of the current size and placement.
    TRect LeverBox();
    TRect CaptionBox();

protected:
    void PaintDisabledGlyph(TCanvas& canvas) override;
    void PaintOnGlyph(TCanvas& canvas) override;
    void PaintOffGlyph(TCanvas& canvas) override;
    void MakeOnRegion(TPolygonRegion& region) override;
    void MakeOffRegion(TPolygonRegion& region) override;

private:
    void CalcLeverLayout();
    void applyMinimumSize();
    void paintFoot(TCanvas& canvas) const;
    // The lever's lamp in `colour` (smallest size: moved one pixel left and two up).
    void paintLamp(TCanvas& canvas, TRect lamp, TColor colour) const;

    int fSize = 1;
    TColor fOnCol = clLime;
    TColor fOffCol = clGreen;
    int W1 = 0;
    int W2 = 0;
    int H1 = 0;
    int H2 = 0;
    int H3 = 0;
    int H4 = 0;
};

} // namespace ondrel::widgets
