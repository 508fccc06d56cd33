#pragma once
// A two-picture lamp whose state is its Tag: lit (1) or not (0), green and red unless other colours are
// given. The receiver's windows and the service tools show their lamps with it.
#include <QColor>
#include <QWidget>

namespace ondrel::widgets {

class ImageLed : public QWidget {
    Q_OBJECT
public:
    ImageLed(QWidget* parent, const char* name, QColor lit = QColor(0, 220, 0), QColor unlit = QColor(220, 0, 0));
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
};

} // namespace ondrel::widgets
