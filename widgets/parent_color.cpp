/*
 * Picks the colour by the kind of parent, trying the movable panel first because it holds its
 * Color in its own field.
 */
#include "widgets/parent_color.h"

#include "widgets/move_panel.h"

namespace ondrel::widgets {

TColor ParentColor(const QWidget* control)
{
    const QWidget* parent = control ? control->parentWidget() : nullptr;
    if (const auto* panel = qobject_cast<const TzMovePanel*>(parent))
        return panel->Color();
    if (parent)
        return FromQRgb(parent->palette().color(parent->backgroundRole()).rgb());
    return clBtnFace;
}

} // namespace ondrel::widgets
