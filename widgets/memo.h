#pragma once
// The multi-line edit with a 3-pixel frame of its own around the text area and its scroll bars, in one
// of fifteen styles. A style whose name lacks "Always" shows its decoration only while the memo is
// active: hovered by the mouse or focused. Text handling is the edit's own.
//
// The frame lies outside the text area and the scroll bars, and is painted over the area they leave
// (render() gives it, transparent inside).
#include "widgets/canvas.h"
#include "widgets/control_types.h"

#include <QPlainTextEdit>

#include <cstdint>

namespace ondrel::widgets {

enum TzcEditType : uint8_t {
    zcetNormal,
    zcetFlat,
    zcetAlwaysFlat,
    zcetFlatFocusFrame,
    zcetAlwaysFlatFocusFrame,
    zcetFlatThickFrame,
    zcetAlwaysFlatThickFrame,
    zcetFlatRaised,
    zcetAlwaysFlatRaised,
    zcetFlatShadow,
    zcetAlwaysFlatShadow,
    zcetAdvFocusFrame,
    zcetAlwaysAdvFocusFrame,
    zcetAdvThickFrame,
    zcetAlwaysAdvThickFrame,
};

// The sides that the Adv styles draw; a set of them is a TzcEditFrameType.
enum TzcEditFrameSide : uint8_t { zcefLeft = 0x1, zcefTop = 0x2, zcefRight = 0x4, zcefBottom = 0x8 };
using TzcEditFrameType = uint8_t;

enum TScrollStyle : uint8_t { ssNone, ssHorizontal, ssVertical, ssBoth };

class TzcCustomMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    static constexpr int kFrameWidth = 3;

    explicit TzcCustomMemo(QWidget* parent = nullptr);

    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;

    TzcEditType FrameStyle() const { return fLook; }
    void SetFrameStyle(TzcEditType style);
    TzcEditFrameType FrameWhere() const { return fWhere; }
    void SetFrameWhere(TzcEditFrameType sides);
    TColor FrameColor() const { return fFrameColor; }
    void SetFrameColor(TColor color);
    TColor ShadowColor() const { return fShadowColor; }
    void SetShadowColor(TColor color);
    TColor NonShadowColor() const { return fNonShadowColor; }
    void SetNonShadowColor(TColor color);
    // The memo's own colour: the text area's background and the frame's strips.
    TColor Color() const { return fColor; }
    void SetColor(TColor color);
    TScrollStyle ScrollBars() const { return fScrollBars; }
    void SetScrollBars(TScrollStyle bars);

    // Hovered or focused.
    bool Active() const { return fMouseIn || hasFocus(); }

    // The frame as it looks now, over the whole widget; transparent where the frame leaves the widget
    // to the text area and the scroll bars.
    QImage render();

    // Paints the frame again.
    virtual void RedrawFrame();

protected:
    bool event(QEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void paintBase(TCanvas& canvas, bool active) const;
    void paintDecoration(TCanvas& canvas, bool active) const;

    TColor fFrameColor = clBlack;
    TColor fShadowColor = clGray;
    TColor fNonShadowColor = clBtnFace;
    TColor fColor = clWindow;
    bool fMouseIn = false;
    TzcEditType fLook = zcetFlat;
    TzcEditFrameType fWhere = zcefBottom;
    TScrollStyle fScrollBars = ssNone;
};

class TzcMemo final : public TzcCustomMemo {
    Q_OBJECT
public:
    explicit TzcMemo(QWidget* parent = nullptr) : TzcCustomMemo(parent) {}
};

} // namespace ondrel::widgets
