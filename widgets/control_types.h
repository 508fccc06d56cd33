#pragma once
// Types shared by the painted controls: caption placement and the event signatures.
#include <QtGlobal>
#include <Qt>

#include <cstdint>
#include <functional>

class QWidget;

namespace ondrel::widgets {

// Horizontal placement of a caption.
enum TAlignment : uint8_t { taLeftJustify, taRightJustify, taCenter };

// Vertical placement of a caption (and of a check box's box); the name is historical.
enum zbHorzAlign : uint8_t { zbha_Center, zbha_Top, zbha_Bottom };

// Events carry the control that fired them.
using TNotifyEvent = std::function<void(QWidget* sender)>;
using TMouseEvent =
    std::function<void(QWidget* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)>;
using TMouseMoveEvent =
    std::function<void(QWidget* sender, Qt::MouseButtons buttons, Qt::KeyboardModifiers shift, int x, int y)>;

} // namespace ondrel::widgets
