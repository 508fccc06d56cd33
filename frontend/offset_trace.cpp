/*
 * Keeps the carrier-offset picture and puts it on its panel. Each drawing either restarts the
 * trace or stores the newest offset, then redraws the whole history into a copy of the held
 * bitmap, stores that copy and shows it. The ring and the bitmap are sized from the panel
 * together, which keeps one entry per row.
 */
#include "frontend/offset_trace.h"

#include "widgets/bitmap.h"
#include "widgets/image_switch.h"
#include "widgets/move_panel.h"
#include "widgets/radio_group.h"

#include <QWidget>

namespace ondrel::frontend {

OffsetTrace::OffsetTrace(receiver::ReceiverState& state, QWidget* settingsPanel, widgets::TzBitmap& traceDerot,
                         const widgets::ImageSwitch& expertOnOff, const widgets::RadioGroup& freqScanWidthRg)
    : state_(state), TraceDerot(traceDerot), expertOnOff_(expertOnOff), freqScanWidthRg_(freqScanWidthRg)
{
    // The panel must exist before the canvas below is tied to it; its Qt parent deletes it.
    ImageTrace = new widgets::TzMovePanel(settingsPanel);
    ImageTrace->setObjectName("ImageTrace");
    ImageTrace->setGeometry(8, 390, ImageWidth, ImageHeight);
    ImageTrace->SetColor(widgets::clBlack);
    ImageTrace->SetBevelOuter(widgets::bvNone);
    zCompCanvas4.setObjectName("zCompCanvas4");
    zCompCanvas4.SetControlComponent(ImageTrace);
}

void OffsetTrace::InitTraceDerot()
{
    const QSize size = ImageTrace->size();
    TraceDerot.resize(size);
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(Qt::black);
    TraceDerot.SetBitMap(picture);
    Show(picture);
    traceInitialised_ = true;
    trace_.Reset(size.height());
}

void OffsetTrace::MemoriseTraceDerot() { trace_.Memorise(state_.FoundCarrierOffset); }

void OffsetTrace::dessineTraceDerot()
{
    // A drawing that initialises stores no offset, so it shows the centre line alone; the first
    // entry comes with a later drawing.
    if (!traceInitialised_ || TraceDerot.BitMap().size() != ImageTrace->size())
        InitTraceDerot();
    else if (expertOnOff_.Tag() == 1)
        MemoriseTraceDerot();
    QImage picture = TraceDerot.BitMap().convertToFormat(QImage::Format_RGB32);
    DrawOffsetTrace(picture, trace_, state_.TargetCarrierOffset, TraceHalfRangeKhz(freqScanWidthRg_.ItemIndex()));
    TraceDerot.SetBitMap(picture);
    Show(picture);
}

void OffsetTrace::Show(const QImage& picture)
{
    if (zCompCanvas4.StartPaint())
        return;
    zCompCanvas4.Canvas()->Draw(0, 0, picture);
    if (!zCompCanvas4.EndPaint())
        ImageTrace->update();
}

} // namespace ondrel::frontend
