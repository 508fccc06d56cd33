#pragma once
// A window whose client scrolls over its panels where the screen is smaller than they are: the service
// tools' windows keep their designed size where the screen has the room, and take what it has otherwise.
#include <QSize>

class QScrollArea;
class QWidget;

namespace ondrel::widgets {

// Makes `content` the window's client inside a frameless scroll area ("ClientScroll") that fills the
// window; the content keeps the size it asks for, and the area scrolls over what the window does not show.
QScrollArea* ScrollOver(QWidget* window, QWidget* content);

// The largest client the window can have on its screen: the screen's available area (the desktop's panels
// left out) less the window's frame, as far as the window system has reported it.
QSize ClientRoom(const QWidget* window);

// Where the window's left edge goes for a wish of `left`: there, or as far left as needed for its frame
// to lie on the screen's available area (never left of it).
int LeftOnScreen(const QWidget* window, int left);

} // namespace ondrel::widgets
