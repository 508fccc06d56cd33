/*
 * Puts a window's content into a scroll area and works out how much room the window has on its
 * screen. The size and position helpers count the window's frame along with its client area.
 */
#include "widgets/scrolling_client.h"

#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>

namespace ondrel::widgets {

namespace {

QRect AvailableArea(const QWidget* window)
{
    const QScreen* screen = window->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}

QSize Frame(const QWidget* window)
{
    return (window->frameGeometry().size() - window->size()).expandedTo(QSize(0, 0));
}

} // namespace

QScrollArea* ScrollOver(QWidget* window, QWidget* content)
{
    auto* scroll = new QScrollArea(window);
    scroll->setObjectName("ClientScroll");
    scroll->setFrameShape(QFrame::NoFrame);
    // The content follows the size of the view, and scroll bars appear once it can't shrink
    // further.
    scroll->setWidgetResizable(true);
    scroll->setWidget(content);
    // The layout is installed on the window itself, which must not have one yet.
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
    return scroll;
}

QSize ClientRoom(const QWidget* window) { return AvailableArea(window).size() - Frame(window); }

int LeftOnScreen(const QWidget* window, int left)
{
    const QRect area = AvailableArea(window);
    const int width = window->width() + Frame(window).width();
    // The left limit is applied last, so a window wider than the screen area keeps its left edge
    // visible.
    return std::max(std::min(left, area.right() + 1 - width), area.left());
}

} // namespace ondrel::widgets
