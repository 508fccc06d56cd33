#pragma once
// The dotted outline that follows a panel being dragged. It lives on a transparent layer over the whole
// window and inverts every other pixel along the outline, so it shows on any background.
#include <QRect>
#include <QWidget>

namespace ondrel::widgets {

class MoveOutline final : public QWidget {
    Q_OBJECT
public:
    // A layer over window, raised above its other children.
    explicit MoveOutline(QWidget* window);

    // The outline in the window's coordinates.
    QRect Outline() const { return outline_; }
    void SetOutline(const QRect& outline);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QRect outline_;
};

} // namespace ondrel::widgets
