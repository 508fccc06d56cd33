#pragma once
// A colour button whose face is a gradient from Color to EndColor, drawn in bands.
#include "widgets/color_btn.h"

#include <array>

namespace ondrel::widgets {

enum gradType : uint8_t { gHorz, gVert, gCenter, gTopLeftBottomRight, gTopRightBottomLeft, gDiagLeft, gDiagRight };

class TzGradBtn : public TzColorBtn {
    Q_OBJECT
public:
    explicit TzGradBtn(QWidget* parent = nullptr);

    gradType FillType() const { return fGType; }
    void SetFillType(gradType type);
    TColor EndColor() const { return fEndColor; }
    void SetEndColor(TColor color);
    int Bands() const { return fBands; }
    void SetBands(int bands);
    void SetColor(TColor color) override;

protected:
    virtual void CalcGradientSteps();
    void PaintFace(TCanvas& canvas, int d) override;

private:
    // Colour of band i of n: each component Color + MulDiv(i, EndColor − Color, n), modulo 256.
    TColor bandColor(int i, int n) const;

    gradType fGType = gVert;
    TColor fEndColor = clBtnFace;
    int fBands = 75;
    std::array<int16_t, 3> TopRGB{};
    std::array<int16_t, 3> DRGB{};
};

} // namespace ondrel::widgets
