#pragma once
// The lines of a log memo, as the service tools' tests and stderr copies read them back.
#include <QPlainTextEdit>

#include <string>
#include <vector>

namespace ondrel::widgets {

// One entry per line of the memo's text; none for an empty memo.
inline std::vector<std::string> TextLines(const QPlainTextEdit& memo)
{
    std::vector<std::string> lines;
    const QString text = memo.toPlainText();
    if (text.isEmpty())
        return lines;
    for (const QString& l : text.split('\n'))
        lines.push_back(l.toStdString());
    return lines;
}

} // namespace ondrel::widgets
