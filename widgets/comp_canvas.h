#pragma once
// A drawing canvas on the client area of another widget, outside that widget's own painting, between
// StartPaint and EndPaint. Misuse is reported as an EzCompCanvasException value:
// "We are allready drawing", "No component to draw on", "We are not drawing".
// EndPaint leaves no pen, brush or font setting behind for the next painting.
#include "widgets/canvas.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

namespace ondrel::widgets {

class PaintLayer;

class EzCompCanvasException {
public:
    explicit EzCompCanvasException(QString message) : message_(std::move(message)) {}
    const QString& Message() const { return message_; }

private:
    QString message_;
};

using CompCanvasResult = std::optional<EzCompCanvasException>;

class TzCompCanvas final : public QObject {
    Q_OBJECT
public:
    explicit TzCompCanvas(QObject* owner = nullptr);
    ~TzCompCanvas() override;

    QWidget* ControlComponent() const { return TW; }
    void SetControlComponent(QWidget* control);

    // Begins drawing on the control; an exception value on misuse.
    [[nodiscard]] CompCanvasResult StartPaint();
    // Ends drawing and shows the result; an exception value when not drawing.
    [[nodiscard]] CompCanvasResult EndPaint();

    // The canvas to draw on between StartPaint and EndPaint. Reading a pixel answers what the control
    // shows there (clInvalid outside it). Outside a painting the canvas draws nothing.
    TCanvas* Canvas() const;
    bool IsPainting() const { return UseIt; }

private:
    void release();
    void forgetControl();

    std::unique_ptr<TCanvas> TC;
    QPointer<QWidget> TW;
    QPointer<PaintLayer> TH;
    bool UseIt = false;
    QMetaObject::Connection controlGone_;
    QMetaObject::Connection layerGone_;
};

} // namespace ondrel::widgets
