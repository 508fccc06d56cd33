#pragma once
// A row of fourteen-segment character cells, as on an alphanumeric LED display: letters (shown in
// capitals), digits, '-', '/', '_' and blanks; any other character leaves its cell dark. The display has a
// given number of columns; a text longer than that shows its first characters.
#include <QColor>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <vector>

namespace ondrel::widgets {

// The segments of a cell, one bit each: the outer six, the two halves of the middle bar, the upper and
// lower halves of the centre bar and the four diagonals.
enum Segment : uint16_t {
    SegTop = 1 << 0,
    SegUpperRight = 1 << 1,
    SegLowerRight = 1 << 2,
    SegBottom = 1 << 3,
    SegLowerLeft = 1 << 4,
    SegUpperLeft = 1 << 5,
    SegMiddleLeft = 1 << 6,
    SegMiddleRight = 1 << 7,
    SegCentreUp = 1 << 8,
    SegCentreDown = 1 << 9,
    SegDiagUpLeft = 1 << 10,
    SegDiagUpRight = 1 << 11,
    SegDiagDownLeft = 1 << 12,
    SegDiagDownRight = 1 << 13,
};

// The lit segments of a character (0 for a blank or a character the display cannot show).
uint16_t SegmentsOf(QChar character);

class SegmentDisplay : public QWidget {
    Q_OBJECT
public:
    explicit SegmentDisplay(QWidget* parent = nullptr);

    int Columns() const { return columns_; }
    void SetColumns(int columns);
    QString Text() const { return text_; }
    void SetText(const QString& text);
    // The lit segments of every column, left to right.
    std::vector<uint16_t> Cells() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int columns_ = 1;
    QString text_;
    QColor lit_{255, 40, 40};
    QColor unlit_{36, 8, 8};
};

} // namespace ondrel::widgets
