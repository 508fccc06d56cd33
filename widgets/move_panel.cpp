/*
 * Lets the user drag a panel about in its parent and stick it to an edge. A left press starts the
 * move, mouse moves shift an outline while the panel stays where it is, and the release moves the
 * panel, has DoUpdate bring it inside the parent and lets ApplyStick put it on its edge. In the
 * old style sticking is a single move; otherwise the panel is stretched along the edge and an
 * event filter on the parent repeats that on each resize. An interrupted drag goes through
 * cancelMove and leaves the panel in place.
 */
#include "widgets/move_panel.h"

#include "widgets/caption.h"
#include "widgets/edges.h"
#include "widgets/move_outline.h"

#include <QEvent>
#include <QMouseEvent>

#include <algorithm>

namespace ondrel::widgets {

TzMovePanel::TzMovePanel(QWidget* parent) : DrawnControl(parent)
{
    setFocusPolicy(Qt::NoFocus);
    resize(185, 41);
    SetStickWhere(stNone);
    fOldStyle = true;
}

TzMovePanel::~TzMovePanel()
{
    // The outline is a child of the window, not of the panel, so it would outlive a panel
    // destroyed in mid-drag.
    delete outline_.data();
}

void TzMovePanel::SetStickWhere(TzStickType stick)
{
    fStick = stick;
    ApplyStick();
}

void TzMovePanel::SetStickOldStyle(bool on)
{
    if (on == fOldStyle)
        return;
    fOldStyle = on;
    ApplyStick();
}

void TzMovePanel::SetColor(TColor color)
{
    color_ = color;
    update();
}

void TzMovePanel::SetBevelOuter(TBevelCut cut)
{
    bevelOuter_ = cut;
    update();
}

void TzMovePanel::SetBevelInner(TBevelCut cut)
{
    bevelInner_ = cut;
    update();
}

void TzMovePanel::SetBevelWidth(int width)
{
    // A width of 0 or less becomes 1; a panel without a bevel is had by setting the cut to bvNone.
    bevelWidth_ = std::max(width, 1);
    update();
}

void TzMovePanel::SetBorderWidth(int width)
{
    borderWidth_ = std::max(width, 0);
    update();
}

void TzMovePanel::SetAlignment(TAlignment align)
{
    alignment_ = align;
    update();
}

void TzMovePanel::ApplyStick()
{
    raise();
    QWidget* p = parentWidget();
    if (!fOldStyle) {
        switch (fStick) {
        case stNone:
            align_ = alNone;
            break;
        case stleft:
            align_ = alLeft;
            break;
        case stTop:
        case stBoth:
            align_ = alTop;
            break;
        case stRight:
            align_ = alRight;
            break;
        case stBottom:
            align_ = alBottom;
            break;
        }
        // The filter follows align_, so align_ must be set by now; alNone takes the filter off
        // again.
        watchParent();
        applyAlign();
        if (fStick == stBoth)
            move(0, y());
        return;
    }
    // A filter left from the other style may stay on the parent, but with alNone applyAlign does
    // nothing when it fires.
    align_ = alNone;
    switch (fStick) {
    case stNone:
        break;
    case stleft:
        move(0, y());
        break;
    case stTop:
        move(x(), 0);
        break;
    case stRight:
        // A panel 185 wide in a parent 400 wide goes to x = 215 and keeps its size and y.
        if (p)
            move(p->width() - width(), y());
        break;
    case stBottom:
        if (p)
            move(x(), p->height() - height());
        break;
    case stBoth:
        move(0, 0);
        break;
    }
}

// Stretches the panel along its edge and keeps its other dimension. That size stays when align_
// goes back to alNone.
void TzMovePanel::applyAlign()
{
    const QWidget* p = parentWidget();
    if (!p)
        return;
    const int pw = p->width();
    const int ph = p->height();
    switch (align_) {
    case alNone:
        break;
    case alTop:
        setGeometry(0, 0, pw, height());
        break;
    case alBottom:
        setGeometry(0, ph - height(), pw, height());
        break;
    case alLeft:
        setGeometry(0, 0, width(), ph);
        break;
    case alRight:
        setGeometry(pw - width(), 0, width(), ph);
        break;
    }
}

// Keeps the filter on one parent at most: the old one is released before the new one is taken, and
// an unchanged parent returns early so that the filter is not installed again.
void TzMovePanel::watchParent()
{
    QWidget* p = align_ == alNone ? nullptr : parentWidget();
    if (p == watchedParent_)
        return;
    if (watchedParent_)
        watchedParent_->removeEventFilter(this);
    watchedParent_ = p;
    if (p)
        p->installEventFilter(this);
}

bool TzMovePanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == watchedParent_ && event->type() == QEvent::Resize)
        applyAlign();
    return DrawnControl::eventFilter(watched, event);
}

void TzMovePanel::DoUpdate()
{
    int X = x();
    int Y = y();
    int W = width();
    int H = height();
    if (OnBeforeUpdate)
        OnBeforeUpdate(this, X, Y, W, H);
    // The limits come after OnBeforeUpdate so that they also hold for whatever it leaves in the
    // four values.
    W = std::max(W, 0);
    H = std::max(H, 0);
    Y = std::max(Y, 0);
    X = std::max(X, 0);
    if (const QWidget* p = parentWidget()) {
        // The sum is taken in 64 bits, so huge values cannot overflow. A panel 185 wide at x = 300
        // in a parent 400 wide reaches 485 and is set to 214, one pixel clear of the edge; one at
        // 215 just fits and is left alone.
        if (int64_t(p->width()) < int64_t(X) + W)
            X = p->width() - W - 1;
        if (int64_t(p->height()) < int64_t(Y) + H)
            Y = p->height() - H - 1;
        // A panel larger than its parent keeps its top-left corner in view.
        X = std::max(X, 0);
        Y = std::max(Y, 0);
    }
    setGeometry(X, Y, W, H);
}

void TzMovePanel::showOutline()
{
    QWidget* p = parentWidget();
    if (!p)
        return;
    if (!outline_)
        outline_ = new MoveOutline(window());
    // fRect is in the parent's coordinates, but the outline's layer covers the whole window, so a
    // nested panel needs the conversion.
    outline_->SetOutline(QRect(p->mapTo(window(), fRect.topLeft()), fRect.size()));
}

void TzMovePanel::endMove()
{
    fMoving = false;
    // The move may end inside an event the window is handing to all its widgets (a deactivation when a
    // click handler changes the window's border): the outline leaves the window now and goes once that
    // delivery is over.
    if (MoveOutline* outline = outline_.data()) {
        // Cleared at once, so that a drag starting before the deferred deletion makes a new
        // outline.
        outline_ = nullptr;
        outline->hide();
        outline->setParent(nullptr);
        outline->deleteLater();
    }
}

void TzMovePanel::cancelMove()
{
    if (fMoving)
        endMove();
}

void TzMovePanel::MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)
{
    // A press while moving means the release of the earlier drag never arrived.
    cancelMove();
    DrawnControl::MouseDown(button, shift, x, y);
    if (button != Qt::LeftButton || !parentWidget())
        return;
    fMoving = true;
    // The grip point within the panel; later positions are measured against it.
    fLeft = x;
    fTop = y;
    fRect = geometry();
    showOutline();
}

void TzMovePanel::MouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers shift, int x, int y)
{
    DrawnControl::MouseMove(buttons, shift, x, y);
    if (!fMoving)
        return;
    // The button is up although no release was seen, so the drag is dropped.
    if (!(buttons & Qt::LeftButton)) {
        cancelMove();
        return;
    }
    // The panel has not moved yet, so this is the whole way since the press and not one step.
    // Gripped at (10, 5) with the mouse now at (40, 25), a panel at (100, 50) gets its outline at
    // (130, 70).
    fRect = QRect(this->x() + x - fLeft, this->y() + y - fTop, width(), height());
    showOutline();
}

void TzMovePanel::MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)
{
    DrawnControl::MouseUp(button, shift, x, y);
    if (button != Qt::LeftButton || !fMoving)
        return;
    endMove();
    if (x != fLeft || y != fTop)
        move(this->x() + x - fLeft, this->y() + y - fTop);
    // These run even after a press without movement. ApplyStick comes last because it has the
    // final say: for stRight it undoes the one-pixel gap DoUpdate may leave, and the drag changes
    // only y.
    DoUpdate();
    ApplyStick();
}

void TzMovePanel::mousePressEvent(QMouseEvent* event)
{
    // A press that a child left to its parent: the child's, not the panel's.
    if (childAt(event->position().toPoint())) {
        // Ignoring the event passes it on to the panel's parent.
        event->ignore();
        return;
    }
    DrawnControl::mousePressEvent(event);
}

void TzMovePanel::mouseReleaseEvent(QMouseEvent* event)
{
    // A drag must not count as a click, so this is settled before the base class handles the
    // release. Letting go exactly at the grip point still counts as one, however far the mouse
    // went in between.
    if (fMoving && event->button() == Qt::LeftButton && event->position().toPoint() != QPoint(fLeft, fTop))
        CancelClick();
    DrawnControl::mouseReleaseEvent(event);
}

bool TzMovePanel::event(QEvent* event)
{
    // After any of these the release may never arrive, which would leave the outline on the
    // window.
    switch (event->type()) {
    case QEvent::WindowDeactivate:
    case QEvent::UngrabMouse:
    case QEvent::Hide:
        cancelMove();
        break;
    default:
        break;
    }
    return DrawnControl::event(event);
}

QImage TzMovePanel::render()
{
    QImage image(std::max(width(), 1), std::max(height(), 1), QImage::Format_RGB32);
    TCanvas canvas(&image);
    TRect r(0, 0, width(), height());
    auto frame = [&](TBevelCut cut) {
        // Light falls from the top left: a lowered edge is dark there and bright at the bottom
        // right, any other cut the reverse.
        const TColor top = cut == bvLowered ? clBtnShadow : clBtnHighlight;
        const TColor bottom = cut == bvLowered ? clBtnHighlight : clBtnShadow;
        Frame3D(canvas, r, top, bottom, bevelWidth_);
    };
    // frame() tells only bvLowered apart and would draw bvNone as raised, so it has to be skipped
    // here.
    if (bevelOuter_ != bvNone)
        frame(bevelOuter_);
    Frame3D(canvas, r, color_, color_, borderWidth_);
    if (bevelInner_ != bvNone)
        frame(bevelInner_);
    canvas.Brush = TBrush{color_, bsSolid, {}};
    canvas.FillRect(r);
    canvas.Font = font();
    canvas.FontColor = FontColor();
    DrawCaption(canvas, r, Caption(), CaptionFormat{zbha_Center, false, false, alignment_}, isEnabled());
    return image;
}

} // namespace ondrel::widgets
