#pragma once
// A masked edit: a one-line entry whose characters an edit mask restricts ('#': a digit or a sign, not
// required), with the events of the window's entry fields. OnChange runs whenever the text changes, by
// the user or from code; OnKeyPress runs for each character typed before the field takes it, Enter
// giving '\r'; OnExit runs when the field loses the keyboard focus.
//
// Text is the text as shown, a blank position as a space: "1 2" stays "1 2" (the line edit's own text()
// would drop the blank and give "12").
#include "widgets/control_types.h"

#include <QColor>
#include <QLineEdit>

#include <functional>

namespace ondrel::widgets {

class MaskEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit MaskEdit(QWidget* parent = nullptr);

    TNotifyEvent OnChange;
    TNotifyEvent OnExit;
    std::function<void(QWidget* sender, QChar key)> OnKeyPress;

    QString EditMask() const { return inputMask(); }
    void SetEditMask(const QString& mask) { setInputMask(mask); }

    QString Text() const { return displayText(); }
    void SetText(const QString& text) { setText(text); }

    // The background colour, the field's status.
    QColor Color() const;
    void SetColor(const QColor& color);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

} // namespace ondrel::widgets
