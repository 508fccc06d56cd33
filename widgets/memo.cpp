/*
 * Paints a decorated frame around a plain text edit. The setters store a value and request a
 * repaint; the paint event then has render() build the whole frame as an image, which is drawn
 * over the memo. Within render() the order matters: scroll-bar corner, then the base strips and
 * bevels, then the frame lines, each over the one before. Whether the memo is active is read once
 * per image, so the enter, leave and focus handlers need only ask for a repaint.
 */
#include "widgets/memo.h"

#include "widgets/edges.h"
#include "widgets/set_if_changed.h"

#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace ondrel::widgets {

TzcCustomMemo::TzcCustomMemo(QWidget* parent) : QPlainTextEdit(parent)
{
    // A plain box of the frame's width makes the edit lay its text area and scroll bars out inside it;
    // the box itself is painted over by the frame.
    setFrameStyle(QFrame::Box | QFrame::Plain);
    // This reserves the same 3 pixels that paintBase fills; if the two differed, the frame would
    // cover text or leave a gap.
    setLineWidth(kFrameWidth);
    setMidLineWidth(0);
    setMouseTracking(true);
    // These two calls pass the values the members already hold, so both setters must apply them
    // without a test for change; otherwise the palette and the scroll bar policies would keep the
    // edit's defaults.
    SetColor(fColor);
    SetScrollBars(ssNone);
}

void TzcCustomMemo::SetFrameStyle(TzcEditType style)
{
    if (SetIfChanged(fLook, style))
        RedrawFrame();
}

void TzcCustomMemo::SetFrameWhere(TzcEditFrameType sides)
{
    if (SetIfChanged(fWhere, sides))
        RedrawFrame();
}

void TzcCustomMemo::SetFrameColor(TColor color)
{
    if (SetIfChanged(fFrameColor, color))
        RedrawFrame();
}

void TzcCustomMemo::SetShadowColor(TColor color)
{
    if (SetIfChanged(fShadowColor, color))
        RedrawFrame();
}

void TzcCustomMemo::SetNonShadowColor(TColor color)
{
    if (SetIfChanged(fNonShadowColor, color))
        RedrawFrame();
}

void TzcCustomMemo::SetColor(TColor color)
{
    fColor = color;
    QPalette p = palette();
    p.setColor(QPalette::Base, QColor::fromRgb(ToQRgb(color)));
    setPalette(p);
    RedrawFrame();
}

void TzcCustomMemo::SetScrollBars(TScrollStyle bars)
{
    fScrollBars = bars;
    const bool horizontal = bars == ssHorizontal || bars == ssBoth;
    const bool vertical = bars == ssVertical || bars == ssBoth;
    setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    RedrawFrame();
}

// Only schedules a paint event, so several setters called in a row normally end in a single
// repaint.
void TzcCustomMemo::RedrawFrame()
{
    update();
}

QImage TzcCustomMemo::render()
{
    const int R = width();
    const int B = height();
    // An image with a zero side would be null and could not be painted on, hence at least one
    // pixel each way.
    QImage image(std::max(R, 1), std::max(B, 1), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    TCanvas canvas(&image);
    canvas.Brush = TBrush{fColor, bsSolid, {}};

    // The corner between two scroll bars takes the memo's colour.
    const QScrollBar* vertical = verticalScrollBar();
    const QScrollBar* horizontal = horizontalScrollBar();
    // isVisibleTo asks whether a bar would show if the memo did, so the image is right even before
    // the memo is shown. The fill runs on under the frame: with a bar 17 pixels wide in a memo 200
    // wide it starts at x = 180, and the strip from 197 is painted over it next.
    if (vertical->isVisibleTo(this) && horizontal->isVisibleTo(this))
        canvas.FillRect(TRect(R - vertical->width() - kFrameWidth, B - horizontal->height() - kFrameWidth, R, B));

    const bool active = Active();
    paintBase(canvas, active);
    paintDecoration(canvas, active);
    return image;
}

// The four strips come first in the memo's colour. A style that matches no branch below, such as
// zcetAlwaysFlat or an inactive zcetFlat, keeps them as its whole frame.
void TzcCustomMemo::paintBase(TCanvas& canvas, bool active) const
{
    const int R = width();
    const int B = height();
    const int F = kFrameWidth;
    canvas.Brush = TBrush{fColor, bsSolid, {}};
    canvas.FillRect(TRect(0, 0, F, B));
    canvas.FillRect(TRect(0, 0, R, F));
    canvas.FillRect(TRect(R - F, 0, R, B));
    canvas.FillRect(TRect(0, B - F, R, B));

    // Sunken or raised: an outer edge all round, an inner one on the bottom and right.
    auto bevel = [&](EdgeKind outer, EdgeKind inner) {
        TRect r(0, 0, R, B);
        canvas.Brush.Color = clBtnFace;
        DrawEdge(canvas, r, outer, esAll);
        canvas.FillRect(TRect(r.Left, r.Top, r.Left + 1, r.Bottom - 1));
        canvas.FillRect(TRect(r.Left, r.Top, r.Right - 1, r.Top + 1));
        DrawEdge(canvas, r, inner, esBottomRight);
        return r;
    };
    auto nonShadowFills = [&] {
        canvas.Brush.Color = fNonShadowColor;
        canvas.FillRect(TRect(0, B - 3, 3, B));
        canvas.FillRect(TRect(R - 3, 0, R, 3));
        canvas.FillRect(TRect(R - 3, 0, R, B));
        canvas.FillRect(TRect(0, B - 3, R, B));
    };

    // zcetNormal is the one style here that ignores the active state without having "Always" in
    // its name.
    if (fLook == zcetNormal || (fLook == zcetFlat && active)) {
        const TRect r = bevel(edSunkenOuter, edSunkenInner);
        canvas.Pen = TPen{clBlack, 1};
        canvas.Polyline({{r.Left, r.Bottom - 1}, {r.Left, r.Top}, {r.Right, r.Top}});
    } else if ((fLook == zcetFlatRaised && active) || fLook == zcetAlwaysFlatRaised) {
        bevel(edRaisedOuter, edRaisedInner);
    } else if ((fLook == zcetFlatShadow && active) || fLook == zcetAlwaysFlatShadow) {
        nonShadowFills();
        canvas.Brush.Color = fShadowColor;
        // The shadow is 2 pixels wide on a 3-pixel strip and starts 2 pixels from the corner, so
        // it looks offset. In a memo 100 wide the strip covers x = 97 to 99 and the shadow 98 and
        // 99, from y = 2 down.
        canvas.FillRect(TRect(2, B - 2, R, B));
        canvas.FillRect(TRect(R - 2, 2, R, B));
    } else if (fLook == zcetFlatShadow) {
        // The active case was taken by the branch before, so this is the inactive memo: the strips
        // in their own colour, without the shadow.
        nonShadowFills();
    }
}

// Draws the line styles over the base. fWhere picks the sides for the Adv styles only; the Flat
// ones go all the way round.
void TzcCustomMemo::paintDecoration(TCanvas& canvas, bool active) const
{
    const int R = width();
    const int B = height();
    const bool advFocus = (fLook == zcetAdvFocusFrame && active) || fLook == zcetAlwaysAdvFocusFrame;
    const bool advThick = (fLook == zcetAdvThickFrame && active) || fLook == zcetAlwaysAdvThickFrame;
    const bool flatFocus = (fLook == zcetFlatFocusFrame && active) || fLook == zcetAlwaysFlatFocusFrame;
    const bool flatThick = (fLook == zcetFlatThickFrame && active) || fLook == zcetAlwaysFlatThickFrame;
    canvas.Pen = TPen{fFrameColor, 1};
    auto line = [&](int x0, int y0, int x1, int y1) {
        canvas.MoveTo(x0, y0);
        canvas.LineTo(x1, y1);
    };
    if (advFocus || advThick) {
        if (fWhere & zcefLeft)
            line(0, 0, 0, B);
        if (fWhere & zcefRight)
            line(R - 1, 0, R - 1, B);
        if (fWhere & zcefTop)
            line(0, 0, R - 1, 0);
        if (fWhere & zcefBottom)
            line(0, B - 1, R, B - 1);
    }
    // A thick frame is the thin one plus a second line one pixel further in, so advThick passes
    // through both blocks. Together they use two of the frame's three pixels.
    if (advThick) {
        if (fWhere & zcefLeft)
            line(1, 0, 1, B);
        if (fWhere & zcefRight)
            line(R - 2, 0, R - 2, B);
        if (fWhere & zcefTop)
            line(0, 1, R - 1, 1);
        if (fWhere & zcefBottom)
            line(0, B - 2, R, B - 2);
    }
    if (flatFocus || flatThick)
        canvas.Polyline({{0, 0}, {0, B - 1}, {R - 1, B - 1}, {R - 1, 0}, {0, 0}});
    if (flatThick)
        canvas.Polyline({{1, 1}, {1, B - 2}, {R - 2, B - 2}, {R - 2, 1}, {1, 1}});
}

bool TzcCustomMemo::event(QEvent* event)
{
    const bool handled = QPlainTextEdit::event(event);
    switch (event->type()) {
    case QEvent::Paint: {
        // The edit paints its scroll-bar corner here; the frame goes over what it leaves.
        QPainter painter(this);
        // Paint events for the text go to the viewport, a child widget, so this draws on the
        // memo's own surface only.
        painter.drawImage(0, 0, render());
        break;
    }
    case QEvent::PaletteChange:
        // Catches palette changes that do not come through SetColor.
        RedrawFrame();
        break;
    default:
        break;
    }
    return handled;
}

void TzcCustomMemo::enterEvent(QEnterEvent* event)
{
    QPlainTextEdit::enterEvent(event);
    fMouseIn = true;
    // The normal style looks the same hovered or not, so it needs no repaint.
    if (fLook != zcetNormal)
        RedrawFrame();
    if (OnMouseEnter)
        OnMouseEnter(this);
}

// Moving from the frame into the text area or a scroll bar does not send this event, since those
// are children; fMouseIn holds until the mouse leaves the memo altogether.
void TzcCustomMemo::leaveEvent(QEvent* event)
{
    QPlainTextEdit::leaveEvent(event);
    fMouseIn = false;
    if (fLook != zcetNormal)
        RedrawFrame();
    if (OnMouseLeave)
        OnMouseLeave(this);
}

void TzcCustomMemo::focusInEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusInEvent(event);
    RedrawFrame();
}

void TzcCustomMemo::focusOutEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusOutEvent(event);
    RedrawFrame();
}

} // namespace ondrel::widgets
