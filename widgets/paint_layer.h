#pragma once
// What code outside a widget's own painting draws on: an image the size of the widget, shown by a
// transparent child that covers the widget above its other children. Pixels never drawn stay
// transparent, so the widget's own content shows through them; drawn pixels stay until drawn over.
// One layer per widget, shared by everything drawing on it.
#include <QImage>
#include <QWidget>

namespace ondrel::widgets {

class PaintLayer final : public QWidget {
    Q_OBJECT
public:
    // The target's layer, created on first use.
    static PaintLayer* Of(QWidget* target);

    QImage& Image() { return image_; }
    // Brings the layer on top of the target's children and shows what was drawn.
    void Present();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit PaintLayer(QWidget* target);
    void fitTarget();

    QImage image_;
};

} // namespace ondrel::widgets
