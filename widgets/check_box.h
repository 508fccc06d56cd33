#pragma once
// The flat check box: a 13 × 13 box with a check mark or the grayed pattern, a frame in one of eleven
// styles and a caption. Writing State or Checked with a new value fires OnClick exactly as a user's
// click does; writing the same value fires nothing.
#include "widgets/flat_custom_btn.h"

namespace ondrel::widgets {

enum TCheckBoxState : uint8_t { cbUnchecked = 0, cbChecked = 1, cbGrayed = 2 };

class TzcFlatCustomCheckBox : public TzcFlatCustomBtn {
    Q_OBJECT
public:
    explicit TzcFlatCustomCheckBox(QWidget* parent = nullptr);

    TCheckBoxState State() const { return FState; }
    void SetState(TCheckBoxState state);
    bool Checked() const { return FState == cbChecked; }
    void SetChecked(bool on) { SetState(on ? cbChecked : cbUnchecked); }
    bool AllowGrayed() const { return FAllowGrayed; }
    void SetAllowGrayed(bool on) { FAllowGrayed = on; }

    // Next state of the cycle unchecked → (grayed when allowed) → checked → unchecked; nothing while
    // the control cannot take the focus.
    virtual void Toggle();

    bool DialogChar(QChar ch) override;

protected:
    void PaintButton(TCanvas& canvas) override;
    void Click() override;
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) override;
    void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void paintFrame(TCanvas& canvas, TRect box) const;

    bool FAllowGrayed = false;
    TCheckBoxState FState = cbUnchecked;
    // A press of the box by the mouse or the space bar is in progress; a release then clicks.
    bool mousePressed_ = false;
    bool spacePressed_ = false;
};

class TzcCheckBox final : public TzcFlatCustomCheckBox {
    Q_OBJECT
public:
    explicit TzcCheckBox(QWidget* parent = nullptr) : TzcFlatCustomCheckBox(parent) {}
};

// The 12 × 12 grayed pattern shared by all check boxes: grey dots at the odd columns of the even rows
// on white.
const QImage& GrayedPattern();

} // namespace ondrel::widgets
