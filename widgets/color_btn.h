#pragma once
// A push button that paints itself completely: a filled face, a two-colour bevel, an optional black
// frame, a caption of one or more lines and a dotted focus frame. It behaves like a dialog push button
// (Default, Cancel, ModalResult, accelerator, Enter and space). A left press inside takes the keyboard
// focus before the click is reported, so a handler shared by many buttons finds the pressed one as the
// focused control.
#include "widgets/canvas.h"
#include "widgets/drawn_control.h"

namespace ondrel::widgets {

// How the focused or default button is marked: bold caption, black frame, or nothing.
enum TzcDefLook : uint8_t { dlBold, dlFrame, dlNone };

class TzColorBtn : public DrawnControl {
    Q_OBJECT
public:
    explicit TzColorBtn(QWidget* parent = nullptr);

    bool ShowFocus() const { return fShowFocusRect; }
    // Whether a '&' in the caption marks the accelerator (on by default). Off for texts from outside,
    // such as the programme names: they are drawn as they are and no key clicks the button.
    bool ShowAccelChar() const { return fShowAccelChar; }
    void SetShowAccelChar(bool on);
    void SetShowFocus(bool on);
    TzcDefLook DefaultLook() const { return fDeflook; }
    void SetDefaultLook(TzcDefLook look);
    bool AutoFocus() const { return fAutoFocus; }
    void SetAutoFocus(bool on) { fAutoFocus = on; }
    bool Flat() const { return fFlat; }
    void SetFlat(bool on);
    zbHorzAlign HorzAlign() const { return fHorzAlign; }
    void SetHorzAlign(zbHorzAlign align);
    bool MultipleLines() const { return fMulti; }
    void SetMultipleLines(bool on);
    bool WordWrap() const { return fWordWrap; }
    void SetWordWrap(bool on);
    TAlignment Alignment() const { return fAlign; }
    void SetAlignment(TAlignment align);
    bool Cancel() const { return fCancel; }
    void SetCancel(bool on) { fCancel = on; }
    int ModalResult() const { return fModalResult; }
    void SetModalResult(int result) { fModalResult = result; }
    bool Default() const { return fDefault; }
    void SetDefault(bool on);
    TColor Color() const { return fColor; }
    virtual void SetColor(TColor color);
    TColor HighLightColor() const { return fHigh; }
    void SetHighLightColor(TColor color);
    TColor ShadowColor() const { return fShadow; }
    void SetShadowColor(TColor color);

    // Drawn pressed.
    bool IsDown() const { return fDown; }
    // Whether the mouse is over a flat button.
    bool IsHovered() const { return fMouseInCtrl; }

    QImage render() override;

    bool DialogKey(int key, Qt::KeyboardModifiers modifiers) override;
    bool DialogChar(QChar ch) override;
    void FocusChanged(QWidget* sender) override;

protected:
    // Keeps the button's default style in step with whether it answers Enter; the painted button has
    // no native style to update, so the base keeps only the hook.
    virtual void ApplyDefaultStyle(bool isDefault);
    // The face under bevel and caption; d is 1 while the button is drawn pressed.
    virtual void PaintFace(TCanvas& canvas, int d);

    void Click() override;
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) override;
    void MouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers shift, int x, int y) override;
    void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) override;
    void MouseEnter() override;
    void MouseLeave() override;

    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

    // Brings the hover flag of a flat button in line with whether the mouse is over it.
    void ResyncHover();

    bool fDown = false;
    bool fDraging = false;

private:
    bool insideClient(int x, int y) const { return x >= 0 && x < width() && y >= 0 && y < height(); }

    bool fShowFocusRect = true;
    bool fShowAccelChar = true;
    bool fFlat = false;
    bool fMouseInCtrl = false;
    bool fAutoFocus = false;
    TAlignment fAlign = taCenter;
    TColor fHigh = clBtnHighlight;
    TColor fShadow = clBtnShadow;
    TColor fColor = clWindow;
    bool fDefault = false;
    bool fActive = false;
    bool fCancel = false;
    int fModalResult = 0;
    bool fMulti = false;
    bool fWordWrap = false;
    zbHorzAlign fHorzAlign = zbha_Center;
    TzcDefLook fDeflook = dlBold;
};

} // namespace ondrel::widgets
