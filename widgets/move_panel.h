#pragma once
// A panel that the user moves by dragging it with the left mouse button. While dragging, a dotted
// outline follows the mouse; on release the panel jumps to the new place, OnBeforeUpdate may adjust the
// final bounds, the panel is kept inside its parent, and it can stick to an edge of its parent. A drag
// whose mouse grab is lost (window deactivated, panel hidden, release never seen) ends without moving.
// Only a press on the panel's own ground starts a drag: a press on one of its children that the child
// leaves (a label, a group's frame) neither moves the panel nor clicks it. A release at another point
// than the press is a drag, not a click.
#include "widgets/canvas.h"
#include "widgets/drawn_control.h"

#include <QPointer>

namespace ondrel::widgets {

class MoveOutline;

enum TzStickType : uint8_t { stNone, stleft, stTop, stRight, stBottom, stBoth };
enum TBevelCut : uint8_t { bvNone, bvLowered, bvRaised, bvSpace };
// Edge a panel is aligned to; it then spans that edge of its parent and follows its size.
enum TAlign : uint8_t { alNone, alTop, alBottom, alLeft, alRight };

// Proposed left, top, width and height of a dropped panel; the handler may change them.
using TUpdateEvent = std::function<void(QWidget* sender, int& X, int& Y, int& W, int& H)>;

class TzMovePanel : public DrawnControl {
    Q_OBJECT
public:
    explicit TzMovePanel(QWidget* parent = nullptr);
    ~TzMovePanel() override;

    TUpdateEvent OnBeforeUpdate;

    TzStickType StickWhere() const { return fStick; }
    void SetStickWhere(TzStickType stick);
    bool StickOldStyle() const { return fOldStyle; }
    void SetStickOldStyle(bool on);
    TAlign Align() const { return align_; }

    TColor Color() const { return color_; }
    void SetColor(TColor color);
    TBevelCut BevelOuter() const { return bevelOuter_; }
    void SetBevelOuter(TBevelCut cut);
    TBevelCut BevelInner() const { return bevelInner_; }
    void SetBevelInner(TBevelCut cut);
    int BevelWidth() const { return bevelWidth_; }
    void SetBevelWidth(int width);
    int BorderWidth() const { return borderWidth_; }
    void SetBorderWidth(int width);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment align);

    bool IsMoving() const { return fMoving; }

    // Applies the stick after the panel is set up.
    void Loaded() { ApplyStick(); }
    // Brings the panel to the front and places it by StickWhere.
    virtual void ApplyStick();
    // Final bounds after a drop: OnBeforeUpdate, then kept inside the parent.
    virtual void DoUpdate();

    QImage render() override;

protected:
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) override;
    void MouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers shift, int x, int y) override;
    void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) override;

    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyAlign();
    void watchParent();
    void showOutline();
    void endMove();
    void cancelMove();

    bool fOldStyle = true;
    bool fMoving = false;
    int fLeft = 0;
    int fTop = 0;
    QRect fRect;
    TzStickType fStick = stNone;
    TAlign align_ = alNone;
    QPointer<QWidget> watchedParent_;
    QPointer<MoveOutline> outline_;

    TColor color_ = clBtnFace;
    TBevelCut bevelOuter_ = bvRaised;
    TBevelCut bevelInner_ = bvNone;
    int bevelWidth_ = 1;
    int borderWidth_ = 0;
    TAlignment alignment_ = taCenter;
};

} // namespace ondrel::widgets
