#pragma once
// A two-picture lamp whose state is its Tag: lit (1) or not (0), green and red unless other colours are
// given, on its parent's colour or on a ground of its own. The receiver's windows and the service tools
// show their lamps with it.
#include <QColor>
#include <QWidget>

namespace ondrel::widgets {

class ImageLed : public QWidget {
    Q_OBJECT
public:
    // `ground`: the colour around the lamp; invalid leaves the parent's.
    ImageLed(QWidget* parent, const char* name, QColor lit = QColor(0, 220, 0), QColor unlit = QColor(220, 0, 0),
             QColor ground = QColor());
    virtual int Tag() const { return tag_; }
    // Sets the Tag and shows the picture that goes with it (a repaint only when it changes).
    virtual void SetTag(int tag);
    QSize sizeHint() const override { return {14, 14}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int tag_ = 0;
    QColor lit_;
    QColor unlit_;
    QColor ground_;
};

} // namespace ondrel::widgets
