#pragma once
// Base of the on/off switches: a focusable control with a Boolean state SwitchOn that the user toggles
// with the mouse (by pressing the click region of the opposite state) or the keyboard. Every change of
// SwitchOn fires OnOn or OnOff; a user toggle then fires OnClick. The look comes from a descendant.
#include "widgets/canvas.h"
#include "widgets/drawn_control.h"
#include "widgets/polygon_region.h"

namespace ondrel::widgets {

// Where the lever sits; the caption takes the rest.
enum TzcOnOffGraphPlacement : uint8_t { zcgp_Top, zcgp_Bottom, zcgp_Left, zcgp_Right };

class TzcCustomOnOff : public DrawnControl {
    Q_OBJECT
public:
    explicit TzcCustomOnOff(QWidget* parent = nullptr);

    TNotifyEvent OnOn;
    TNotifyEvent OnOff;

    bool SwitchOn() const { return fOn; }
    void SetSwitchOn(bool on);
    TzcOnOffGraphPlacement GlyphAlign() const { return fGlyphAlign; }
    void SetGlyphAlign(TzcOnOffGraphPlacement placement);
    bool Autofocus() const { return fAutoFocus; }
    void SetAutofocus(bool on) { fAutoFocus = on; }
    TColor BackColor() const { return fBackColor; }
    void SetBackColor(TColor color);
    TColor Color() const { return fColor; }
    void SetColor(TColor color);
    TAlignment Alignment() const { return fAlign; }
    void SetAlignment(TAlignment align);
    TColor HighLightColor() const { return fHigh; }
    void SetHighLightColor(TColor color);
    TColor ShadowColor() const { return fShadow; }
    void SetShadowColor(TColor color);
    bool MultipleLines() const { return fMulti; }
    void SetMultipleLines(bool on);
    bool WordWrap() const { return fWordWrap; }
    void SetWordWrap(bool on);
    bool ShowTextPress() const { return fShowPress; }
    void SetShowTextPress(bool on);
    zbHorzAlign HorzAlign() const { return fHorzAlign; }
    void SetHorzAlign(zbHorzAlign align);
    bool SteelLook() const { return fSteel; }
    void SetSteelLook(bool on);
    bool UseFocusFrame() const { return fFrame; }
    void SetUseFocusFrame(bool on);
    bool UseFocusBold() const { return fBold; }
    void SetUseFocusBold(bool on);

    // Drawn pressed.
    bool IsDown() const { return fDown; }

    // Rebuilds the click regions (after the control is set up).
    void Loaded() { BuildClickRegions(); }
    const TPolygonRegion& OnRegion() const { return fOnReg; }
    const TPolygonRegion& OffRegion() const { return fOffReg; }

    QImage render() override;

    bool DialogChar(QChar ch) override;

protected:
    virtual void PaintDisabledGlyph(TCanvas& canvas);
    virtual void PaintOnGlyph(TCanvas& canvas);
    virtual void PaintOffGlyph(TCanvas& canvas);
    virtual void PaintCaption(const TRect& r, TCanvas& canvas);
    virtual void BuildClickRegions();
    // The upper half of the control switches on, the lower half off.
    virtual void MakeOnRegion(TPolygonRegion& region);
    virtual void MakeOffRegion(TPolygonRegion& region);

    void Click() override;
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) override;
    void MouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers shift, int x, int y) override;
    void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) override;
    void MouseEnter() override;

    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    // Lever box and caption box, set by the descendant's layout.
    int gleft = 0;
    int gTop = 0;
    int gWidth = 0;
    int gHeight = 0;
    int tLeft = 0;
    int tTop = 0;
    int tWidth = 0;
    int tHeight = 0;

private:
    bool insideClient(int x, int y) const { return x >= 0 && x < width() && y >= 0 && y < height(); }

    bool fKeyBoard = false;
    TzcOnOffGraphPlacement fGlyphAlign = zcgp_Top;
    bool fAutoFocus = false;
    TColor fBackColor = clBtnFace;
    TColor fColor = clFuchsia;
    TAlignment fAlign = taCenter;
    TColor fHigh = clBtnHighlight;
    TColor fShadow = clBtnShadow;
    bool fMulti = false;
    bool fWordWrap = false;
    bool fShowPress = true;
    zbHorzAlign fHorzAlign = zbha_Center;
    bool fOn = false;
    bool fSteel = false;
    TPolygonRegion fOnReg;
    TPolygonRegion fOffReg;
    bool fFrame = false;
    bool fBold = true;
    bool fDown = false;
    bool fDraging = false;
};

} // namespace ondrel::widgets
