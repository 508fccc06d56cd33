#include "widgets/comp_canvas.h"

#include "widgets/paint_layer.h"

#include <QWidget>

namespace ondrel::widgets {

namespace {

// Draws on the layer image; reads what the control shows, layer included.
class ControlCanvas final : public TCanvas {
public:
    void SetControl(QWidget* control) { control_ = control; }

    TColor Pixel(int x, int y) const override
    {
        if (!Surface() || !control_ || !control_->rect().contains(x, y))
            return clInvalid;
        const QImage shown = control_->grab(QRect(x, y, 1, 1)).toImage();
        return shown.isNull() ? clInvalid : FromQRgb(shown.pixel(0, 0));
    }

private:
    QPointer<QWidget> control_;
};

} // namespace

TzCompCanvas::TzCompCanvas(QObject* owner) : QObject(owner), TC(std::make_unique<ControlCanvas>()) {}

TzCompCanvas::~TzCompCanvas()
{
    if (UseIt) {
        UseIt = false;
        TC->SetSurface(nullptr);
        if (TH)
            TH->Present();
    }
    disconnect(controlGone_);
    disconnect(layerGone_);
}

void TzCompCanvas::SetControlComponent(QWidget* control)
{
    if (TW && UseIt)
        release();
    disconnect(controlGone_);
    TW = control;
    if (control)
        controlGone_ = connect(control, &QObject::destroyed, this, [this] { forgetControl(); });
}

void TzCompCanvas::forgetControl()
{
    if (UseIt)
        release();
    disconnect(controlGone_);
    TW = nullptr;
}

TCanvas* TzCompCanvas::Canvas() const
{
    return TC.get();
}

CompCanvasResult TzCompCanvas::StartPaint()
{
    if (UseIt)
        return EzCompCanvasException(QStringLiteral("We are allready drawing"));
    if (!TW)
        return EzCompCanvasException(QStringLiteral("No component to draw on"));
    UseIt = true;
    TH = PaintLayer::Of(TW);
    disconnect(layerGone_);
    // The layer goes with the control, before the control's own destruction notice.
    layerGone_ = connect(TH.data(), &QObject::destroyed, this, [this] { forgetControl(); });
    TC->SetSurface(&TH->Image());
    static_cast<ControlCanvas*>(TC.get())->SetControl(TW);
    return std::nullopt;
}

CompCanvasResult TzCompCanvas::EndPaint()
{
    if (!UseIt)
        return EzCompCanvasException(QStringLiteral("We are not drawing"));
    release();
    return std::nullopt;
}

void TzCompCanvas::release()
{
    UseIt = false;
    TC->SetSurface(nullptr);
    static_cast<ControlCanvas*>(TC.get())->SetControl(nullptr);
    disconnect(layerGone_);
    if (TH)
        TH->Present();
    TH = nullptr;
    // A fresh canvas state for the next painting; the object stays, so a pointer kept by a caller
    // never dangles.
    TC->Reset();
}

} // namespace ondrel::widgets
