#pragma once
// Base of the flat check box: frame style, glyph and caption settings, hover tracking, and the
// PaintButton hook that draws the whole control. A control that cannot take the focus (disabled) lets
// the mouse through to whatever lies beneath it.
#include "widgets/canvas.h"
#include "widgets/drawn_control.h"

namespace ondrel::widgets {

// Frame style of the box; a style whose name lacks Always shows its frame only while the mouse is over
// the control or it has the focus.
enum TzcBtnType : uint8_t {
    zcbtNormal,
    zcbtFlat,
    zcbtAlwaysFlat,
    zcbtFlatFocusFrame,
    zcbtAlwaysFlatFocusFrame,
    zcbtFlatThickFrame,
    zcbtAlwaysFlatThickFrame,
    zcbtFlatRaised,
    zcbtAlwaysFlatRaised,
    zcbtFlatShadow,
    zcbtAlwaysFlatShadow,
};

// Shape of the check mark.
enum TzcBtnGlyphType : uint8_t { zcbgNormal, zcbgType1, zcbgType2 };

// Focus marking of the caption: bold while focused, or none.
enum TzcFanceDefLook : uint8_t { dlfBold, dlfNone };

class TzcFlatCustomBtn : public DrawnControl {
    Q_OBJECT
public:
    explicit TzcFlatCustomBtn(QWidget* parent = nullptr);

    TAlignment Alignment() const { return fAlign; }
    void SetAlignment(TAlignment align);
    bool MultipleLines() const { return fMulti; }
    void SetMultipleLines(bool on);
    bool WordWrap() const { return fWordWrap; }
    void SetWordWrap(bool on);
    zbHorzAlign HorzAlign() const { return fHorzAlign; }
    void SetHorzAlign(zbHorzAlign align);
    TzcFanceDefLook DefaultLook() const { return fDeflook; }
    void SetDefaultLook(TzcFanceDefLook look);
    TColor Color() const { return fColor; }
    void SetColor(TColor color);
    TColor GlyphBkColor() const { return fGlyphBkColor; }
    void SetGlyphBkColor(TColor color);
    TColor GlyphColor() const { return fGlyphColor; }
    void SetGlyphColor(TColor color);
    TzcBtnType FrameStyle() const { return fLook; }
    void SetFrameStyle(TzcBtnType style);
    TColor FrameColor() const { return fFrameColor; }
    void SetFrameColor(TColor color);
    TColor ShadowColor() const { return fShadowColor; }
    void SetShadowColor(TColor color);
    TColor NonShadowColor() const { return fNonShadowColor; }
    void SetNonShadowColor(TColor color);
    bool FocusFrame() const { return fFocusFrame; }
    void SetFocusFrame(bool on);
    TzcBtnGlyphType GlyphType() const { return fGlyphType; }
    void SetGlyphType(TzcBtnGlyphType type);

    bool IsHovered() const { return fMouseIn; }

    // Draws the control on an image of its size.
    QImage render() override;

protected:
    // Paints the whole control; empty in the base.
    virtual void PaintButton(TCanvas& canvas);

    void MouseEnter() override;
    void MouseLeave() override;
    // This family does not fire OnPaint.
    void Painted() override {}

    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void followEnabled();

    TAlignment fAlign = taCenter;
    bool fMulti = false;
    bool fWordWrap = false;
    zbHorzAlign fHorzAlign = zbha_Center;
    TzcFanceDefLook fDeflook = dlfNone;
    TColor fColor = clBtnFace;
    TColor fGlyphBkColor = clWindow;
    TColor fGlyphColor = clBlack;
    TzcBtnType fLook = zcbtFlat;
    bool fMouseIn = false;
    TColor fFrameColor = clBlack;
    TColor fShadowColor = clGray;
    TColor fNonShadowColor = clBtnFace;
    bool fFocusFrame = true;
    TzcBtnGlyphType fGlyphType = zcbgNormal;
};

} // namespace ondrel::widgets
