/*
 * Forwards the line edit's text, key and focus events to optional handlers, and keeps the
 * background colour in the palette.
 */
#include "widgets/mask_edit.h"

#include <QKeyEvent>

namespace ondrel::widgets {

MaskEdit::MaskEdit(QWidget* parent) : QLineEdit(parent)
{
    connect(this, &QLineEdit::textChanged, this, [this](const QString&) {
        if (OnChange)
            OnChange(this);
    });
}

QColor MaskEdit::Color() const { return palette().color(QPalette::Base); }

void MaskEdit::SetColor(const QColor& color)
{
    QPalette p = palette();
    p.setColor(QPalette::Base, color);
    setPalette(p);
}

void MaskEdit::keyPressEvent(QKeyEvent* event)
{
    if (OnKeyPress) {
        // Both Enter keys arrive as the same character, whatever text the event carries.
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
            OnKeyPress(this, QChar('\r'));
        else if (!event->text().isEmpty())
            OnKeyPress(this, event->text().front());
    }
    // The field gets the key whatever the handler did.
    QLineEdit::keyPressEvent(event);
}

void MaskEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    if (OnExit)
        OnExit(this);
}

} // namespace ondrel::widgets
