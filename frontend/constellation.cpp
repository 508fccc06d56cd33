/*
 * Samples symbols on a timer into a ring and, separately, paints the whole ring on a small panel.
 * The two halves meet only in the ring held by the receiver state. Two flags gate them: suspended_
 * is lifted by each Resume, while stopped_ is never cleared, so a stop is final.
 */
#include "frontend/constellation.h"

#include "frontend/constellation_rules.h"

#include "hardware/demod_signal.h"
#include "widgets/move_panel.h"

#include <array>

#include <QPalette>

namespace ondrel::frontend {

Constellation::Constellation(hw::Demod& demod, receiver::ReceiverState& state, QWidget* panel)
    : demod_(demod), state_(state)
{
    zConstell = new widgets::TzMovePanel(panel);
    zConstell->setObjectName("zConstell");
    zConstell->setGeometry(0, 0, PanelSize, PanelSize);
    zConstell->SetColor(widgets::clBlack);
    zConstell->SetBevelOuter(widgets::bvNone);
    QPalette black = zConstell->palette();
    black.setColor(QPalette::Window, Qt::black);
    zConstell->setPalette(black);
    zConstell->raise();
    zCompCanvas1.setObjectName("zCompCanvas1");
    zCompCanvas1.SetControlComponent(zConstell);

    TmrConstell.setObjectName("TmrConstell");
    TmrConstell.setInterval(SampleIntervalMs);
    // The timer is a member, so this connection ends with the object that the lambda captures.
    QObject::connect(&TmrConstell, &QTimer::timeout, [this] { rempli_16val_TabloConstellations(); });
}

void Constellation::Start()
{
    // After Stop a late Start has no effect.
    if (!stopped_)
        TmrConstell.start();
}

void Constellation::Stop()
{
    // Stopping the timer alone would not be enough: Resume draws without it and checks this flag.
    stopped_ = true;
    TmrConstell.stop();
}

void Constellation::rempli_16val_TabloConstellations()
{
    // A skipped run reads nothing and leaves the ring position alone.
    if (suspended_ || stopped_)
        return;
    receiver::ConstellationRing& ring = state_.ConstellRing;
    const int width = zConstell->width();
    const int height = zConstell->height();
    // The symbols are read as one run. A failed read ends it: the slots from it on keep what they held.
    // (Each read that fails has been retried to the end, so going on would cost the window up to 16 of
    // those per run.)
    constexpr size_t batch = receiver::ConstellationRing::Batch;
    std::array<int8_t, batch> symbolsI{};
    std::array<int8_t, batch> symbolsQ{};
    const size_t read = hw::ReadConstellationPoints(demod_, batch, symbolsI.data(), symbolsQ.data());
    for (size_t k = 0; k < read; ++k) {
        const int32_t scaledI = ScaledSymbol(symbolsI[k], state_.ConstellScale);
        const int32_t scaledQ = ScaledSymbol(symbolsQ[k], state_.ConstellScale);
        state_.ConstellIQ.I[k] = scaledI;
        state_.ConstellIQ.Q[k] = scaledQ;
        // The position moves in whole batches, so a batch stays inside the ring as long as Size is
        // a multiple of Batch. With 1024 points and batches of 16, the ring is renewed every 64
        // runs.
        ring.points[ring.position + k] = {SymbolPixel(scaledI, width), SymbolPixel(scaledQ, height)};
    }
    ring.position = static_cast<uint16_t>(ring.position + receiver::ConstellationRing::Batch);
    if (ring.position >= receiver::ConstellationRing::Size)
        ring.position = 0;
}

void Constellation::DrawConstellation()
{
    const QImage picture = ConstellationPicture(state_.ConstellRing, zConstell->width(), zConstell->height());
    // The null test comes first, so that StartPaint is not called for a picture that will not be
    // drawn. A true from StartPaint gives the drawing up.
    if (picture.isNull() || zCompCanvas1.StartPaint())
        return;
    zCompCanvas1.Canvas()->Draw(0, 0, picture);
    // Only a false from EndPaint counts as a drawn picture.
    if (!zCompCanvas1.EndPaint())
        ++drawCount_;
}

void Constellation::Suspend() { suspended_ = true; }

void Constellation::Resume()
{
    // Cleared before the checks, so sampling goes on even when nothing is drawn.
    suspended_ = false;
    if (stopped_ || state_.ConstellDrawPending)
        return;
    DrawConstellation();
    // Set even if the drawing was given up; until the flag is cleared, further calls of Resume
    // draw nothing.
    state_.ConstellDrawPending = true;
}

} // namespace ondrel::frontend
