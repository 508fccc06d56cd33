#pragma once
// A two-picture switch whose state is its Tag: the orange button pressed in (1) or out (0), on its parent's
// colour or on a ground of its own. A click emits clicked(); the owner decides the new state.
#include <QColor>
#include <QWidget>

namespace ondrel::widgets {

class ImageSwitch : public QWidget {
    Q_OBJECT
public:
    // `ground`: the colour around the button; invalid leaves the parent's.
    ImageSwitch(QWidget* parent, const char* name, QColor ground = QColor());
    virtual int Tag() const { return tag_; }
    // Sets the Tag and shows the picture that goes with it (a repaint only when it changes).
    virtual void SetTag(int tag);
    QSize sizeHint() const override { return {36, 20}; }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int tag_ = 0;
    bool pressed_ = false;
    QColor ground_;
};

} // namespace ondrel::widgets
