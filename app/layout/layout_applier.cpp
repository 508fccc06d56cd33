/*
 * Carries values between the Qt widgets and the plain sizes and points of the layout code. The
 * reading methods take panel sizes, screen and margins from the live widgets; Apply writes a plan
 * back, border first, then position, visibility, video and the client steps. Between calls it
 * keeps the widget pointers, which must be set before use, and the margins last seen with a
 * border.
 */
#include "app/layout/layout_applier.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>

#include <algorithm>

namespace ondrel::app::layout {

namespace {

Size SizeOf(const QWidget* w) { return {w->width(), w->height()}; }

void Place(QWidget* w, const PanelPlace& place)
{
    w->setGeometry(place.rect.left, place.rect.top, place.rect.width, place.rect.height);
}

} // namespace

// Reads the widgets as they are now: once Apply has placed the panels, the positions here are the
// applied ones, so designed places have to be read before that.
DesignedPanels LayoutApplier::Panels() const
{
    DesignedPanels p;
    p.tuner = SizeOf(w_.tuner);
    p.settings = SizeOf(w_.settings);
    p.decoding = SizeOf(w_.decoding);
    p.instruments = SizeOf(w_.instruments);
    p.quit = SizeOf(w_.quit);
    p.tunerLeft = w_.tuner->x();
    p.settingsAt = {w_.settings->x(), w_.settings->y()};
    p.frame = {w_.frame->x(), w_.frame->y(), w_.frame->width(), w_.frame->height()};
    return p;
}

Size LayoutApplier::Screen() const
{
    // The window's screen; window positions are requests that some window systems ignore.
    const QScreen* screen = w_.window->screen();
    // Without a screen of its own the window counts as on the primary one, and failing that its
    // own size stands in, so a size always comes back.
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {w_.window->width(), w_.window->height()};
    return {screen->geometry().width(), screen->geometry().height()};
}

Size LayoutApplier::AvailableScreen() const
{
    const QScreen* screen = w_.window->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return Screen();
    return {screen->availableGeometry().width(), screen->availableGeometry().height()};
}

int LayoutApplier::ScrollBar() const { return w_.window->style()->pixelMetric(QStyle::PM_ScrollBarExtent); }

Point LayoutApplier::WindowPosition() const { return {w_.window->x(), w_.window->y()}; }

Size LayoutApplier::FrameMargins()
{
    // Known once the window shows with a border; kept for the layouts made without one.
    QWidget* window = w_.window;
    if (window->isVisible() && !(window->windowFlags() & Qt::FramelessWindowHint)) {
        const QRect frame = window->frameGeometry();
        // Both sides together: a frame 1216 wide round a client 1200 wide gives 16.
        const Size seen{frame.width() - window->width(), frame.height() - window->height()};
        if (seen.width >= 0 && seen.height >= 0)
            margins_ = seen;
    }
    return margins_;
}

void LayoutApplier::SetBorder(Border border)
{
    QWidget* window = w_.window;
    const bool frameless = border == Border::None;
    // Left alone when the border is already right, since a flag change hides the window.
    if (frameless != bool(window->windowFlags() & Qt::FramelessWindowHint)) {
        // The window keeps its native window; new flags hide it, so a shown window shows again.
        const bool shown = window->isVisible();
        window->setWindowFlag(Qt::FramelessWindowHint, frameless);
        if (shown)
            window->show();
    }
    // Free while the client size changes; the fixed border holds the size afterwards.
    window->setMinimumSize(0, 0);
    // Lifts the limits that setFixedSize left from an earlier Apply; with them in force the client
    // steps could not change the size.
    window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}

void LayoutApplier::Apply(const LayoutPlan& plan)
{
    QWidget* window = w_.window;
    SetBorder(plan.border);
    window->move(plan.window.left, plan.window.top);
    w_.tuner->setVisible(plan.tuner.visible);
    w_.settings->setVisible(plan.settings.visible);
    w_.decoding->setVisible(plan.decoding.visible);
    w_.instruments->setVisible(plan.instruments.visible);
    w_.quit->setVisible(plan.quit.visible);
    w_.video->setGeometry(plan.video.left, plan.video.top, plan.video.width, plan.video.height);
    // The panels' area, when the window scrolls over it, takes the whole arrangement but its spare pixel.
    QWidget* area = w_.tuner->parentWidget();
    // A content of 1201 by 771 makes the area 1200 by 770; the floor of 1 covers an empty content.
    const QSize areaSize(std::max(plan.content.width - 1, 1), std::max(plan.content.height - 1, 1));
    if (area && area != window && area->size() != areaSize)
        area->resize(areaSize);
    // A size step changes one dimension and keeps the other as it stands, so the result depends on
    // the plan's order.
    for (const ClientStep& step : plan.steps) {
        switch (step.kind) {
        case ClientStep::Height: window->resize(window->width(), step.value); break;
        case ClientStep::Width: window->resize(step.value, window->height()); break;
        case ClientStep::PlacePanels:
            Place(w_.tuner, plan.tuner);
            Place(w_.settings, plan.settings);
            Place(w_.decoding, plan.decoding);
            Place(w_.instruments, plan.instruments);
            Place(w_.quit, plan.quit);
            break;
        }
    }
    // Comes last because it freezes whatever size the steps have reached.
    if (plan.border == Border::Fixed)
        window->setFixedSize(window->size());
}

} // namespace ondrel::app::layout
