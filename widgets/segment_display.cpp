/*
 * Text becomes light in two steps: characters are looked up as 16-bit masks with one bit per
 * segment, then the masks are drawn as lines. Cells fits the text to the column count and takes
 * each mask from SegmentsOf; paintEvent calls it anew on each paint, so no masks are stored
 * between paints. The setters change a field and ask for an update, and the drawing follows later
 * from the event loop with the values in force then.
 */
#include "widgets/segment_display.h"

#include <QPainter>

#include <algorithm>
#include <array>

namespace ondrel::widgets {

namespace {

// The closed ring is the O; the digit 0 adds a slash to it and Q adds a tail, so the three stay
// distinct.
constexpr uint16_t Outer0 = SegTop | SegUpperRight | SegLowerRight | SegBottom | SegLowerLeft | SegUpperLeft;
constexpr uint16_t Middle = SegMiddleLeft | SegMiddleRight;
constexpr uint16_t Centre = SegCentreUp | SegCentreDown;

// The position is the digit's value, so the order must stay 0 to 9. A mask does not lead back to
// one character: 5 and S light the same segments.
constexpr std::array<uint16_t, 10> Digits = {
    Outer0 | SegDiagUpRight | SegDiagDownLeft,                                 // 0
    SegUpperRight | SegLowerRight | SegDiagUpRight,                            // 1
    SegTop | SegUpperRight | Middle | SegLowerLeft | SegBottom,                // 2
    SegTop | SegUpperRight | SegMiddleRight | SegLowerRight | SegBottom,       // 3
    SegUpperLeft | Middle | SegUpperRight | SegLowerRight,                     // 4
    SegTop | SegUpperLeft | Middle | SegLowerRight | SegBottom,                // 5
    SegTop | SegUpperLeft | Middle | SegLowerLeft | SegLowerRight | SegBottom, // 6
    SegTop | SegUpperRight | SegLowerRight,                                    // 7
    Outer0 | Middle,                                                           // 8
    SegTop | SegUpperLeft | SegUpperRight | Middle | SegLowerRight | SegBottom, // 9
};

// The position is the distance from A, so the letters must stay in alphabetical order without
// gaps. B and D use the centre bar as their stem and leave the left side dark, which keeps them
// apart from 8 and O.
constexpr std::array<uint16_t, 26> Letters = {
    SegTop | SegUpperLeft | SegUpperRight | Middle | SegLowerLeft | SegLowerRight,    // A
    SegTop | SegUpperRight | SegMiddleRight | SegLowerRight | SegBottom | Centre,     // B
    SegTop | SegUpperLeft | SegLowerLeft | SegBottom,                                 // C
    SegTop | SegUpperRight | SegLowerRight | SegBottom | Centre,                      // D
    SegTop | SegUpperLeft | SegMiddleLeft | SegLowerLeft | SegBottom,                 // E
    SegTop | SegUpperLeft | SegMiddleLeft | SegLowerLeft,                             // F
    SegTop | SegUpperLeft | SegLowerLeft | SegBottom | SegLowerRight | SegMiddleRight, // G
    SegUpperLeft | SegLowerLeft | Middle | SegUpperRight | SegLowerRight,             // H
    SegTop | Centre | SegBottom,                                                      // I
    SegUpperRight | SegLowerRight | SegBottom | SegLowerLeft,                         // J
    SegUpperLeft | SegLowerLeft | SegMiddleLeft | SegDiagUpRight | SegDiagDownRight,  // K
    SegUpperLeft | SegLowerLeft | SegBottom,                                          // L
    SegUpperLeft | SegLowerLeft | SegDiagUpLeft | SegDiagUpRight | SegUpperRight | SegLowerRight,    // M
    SegUpperLeft | SegLowerLeft | SegDiagUpLeft | SegDiagDownRight | SegUpperRight | SegLowerRight,  // N
    Outer0,                                                                           // O
    SegTop | SegUpperLeft | SegUpperRight | Middle | SegLowerLeft,                    // P
    Outer0 | SegDiagDownRight,                                                        // Q
    SegTop | SegUpperLeft | SegUpperRight | Middle | SegLowerLeft | SegDiagDownRight, // R
    SegTop | SegUpperLeft | Middle | SegLowerRight | SegBottom,                       // S
    SegTop | Centre,                                                                  // T
    SegUpperLeft | SegLowerLeft | SegBottom | SegLowerRight | SegUpperRight,          // U
    SegUpperLeft | SegLowerLeft | SegDiagDownLeft | SegDiagUpRight,                   // V
    SegUpperLeft | SegLowerLeft | SegDiagDownLeft | SegDiagDownRight | SegLowerRight | SegUpperRight, // W
    SegDiagUpLeft | SegDiagUpRight | SegDiagDownLeft | SegDiagDownRight,              // X
    SegDiagUpLeft | SegDiagUpRight | SegCentreDown,                                   // Y
    SegTop | SegDiagUpRight | SegDiagDownLeft | SegBottom,                            // Z
};

} // namespace

uint16_t SegmentsOf(QChar character)
{
    // Capitals are made first because the table has no small letters: 'c' becomes 'C', 2 past 'A',
    // and takes Letters[2]. The range tests below keep both table indexes in bounds.
    const char16_t c = character.toUpper().unicode();
    if (c >= u'0' && c <= u'9')
        return Digits[size_t(c - u'0')];
    if (c >= u'A' && c <= u'Z')
        return Letters[size_t(c - u'A')];
    // A space needs no case of its own: it falls to the default and lights nothing.
    switch (c) {
    case u'-': return Middle;
    case u'/': return SegDiagUpRight | SegDiagDownLeft;
    case u'_': return SegBottom;
    default: return 0;
    }
}

SegmentDisplay::SegmentDisplay(QWidget* parent) : QWidget(parent)
{
    // Promises Qt that each paint covers the whole widget, so no background is erased first. The
    // black fill in paintEvent keeps that promise; without it old pixels could remain.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void SegmentDisplay::SetColumns(int columns)
{
    // At least one column is kept because paintEvent divides by the count and Cells sizes its
    // vector with it. The limit comes before the comparison, so writing 0 to a one-column display
    // repaints nothing.
    columns = std::max(columns, 1);
    if (columns_ == columns)
        return;
    columns_ = columns;
    update();
}

void SegmentDisplay::SetText(const QString& text)
{
    if (text_ == text)
        return;
    text_ = text;
    update();
}

std::vector<uint16_t> SegmentDisplay::Cells() const
{
    // The cells start dark, so columns past the end of the text stay so: "AB" on four columns
    // gives A, B, 0, 0. A cell takes one UTF-16 unit, so a character outside the basic plane uses
    // two dark cells.
    std::vector<uint16_t> cells(size_t(columns_), 0);
    for (int i = 0; i < columns_ && i < text_.size(); ++i)
        cells[size_t(i)] = SegmentsOf(text_.at(i));
    return cells;
}

void SegmentDisplay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    painter.setRenderHint(QPainter::Antialiasing);
    const std::vector<uint16_t> cells = Cells();
    // A fractional width spreads the remainder over the row: 100 pixels for 3 columns gives 33.3
    // each, with no strip left over at the right.
    const double cellWidth = double(width()) / columns_;
    // A cell 50 pixels wide gets a margin of 9 and a pen of 5. The round caps reach half a pen,
    // 2.5, past the line ends and so stay inside the margin; the lower limits, 2 and 1.5, keep
    // this true for tiny cells.
    const double margin = std::max(2.0, cellWidth * 0.18);
    const double pen = std::max(1.5, cellWidth * 0.1);
    for (int column = 0; column < columns_; ++column) {
        // The cell's corners, slanted a little as on a real display.
        const double left = column * cellWidth + margin;
        const double right = (column + 1) * cellWidth - margin;
        const double top = margin;
        const double bottom = height() - margin;
        const double mid = (top + bottom) / 2;
        const double centre = (left + right) / 2;
        // Ties each bit to its line by name, so the rows need not follow the bit order. Their
        // order still matters where lines meet, since a later one paints over an earlier one's
        // end.
        const struct {
            uint16_t segment;
            QPointF from, to;
        } lines[] = {
            {SegTop, {left, top}, {right, top}},
            {SegUpperRight, {right, top}, {right, mid}},
            {SegLowerRight, {right, mid}, {right, bottom}},
            {SegBottom, {left, bottom}, {right, bottom}},
            {SegLowerLeft, {left, mid}, {left, bottom}},
            {SegUpperLeft, {left, top}, {left, mid}},
            {SegMiddleLeft, {left, mid}, {centre, mid}},
            {SegMiddleRight, {centre, mid}, {right, mid}},
            {SegCentreUp, {centre, top}, {centre, mid}},
            {SegCentreDown, {centre, mid}, {centre, bottom}},
            {SegDiagUpLeft, {left, top}, {centre, mid}},
            {SegDiagUpRight, {right, top}, {centre, mid}},
            {SegDiagDownLeft, {centre, mid}, {left, bottom}},
            {SegDiagDownRight, {centre, mid}, {right, bottom}},
        };
        // Unlit segments are drawn too, in their dim colour, so a dark cell still shows its full
        // pattern.
        for (const auto& line : lines) {
            const bool on = cells[size_t(column)] & line.segment;
            painter.setPen(QPen(on ? lit_ : unlit_, pen, Qt::SolidLine, Qt::RoundCap));
            painter.drawLine(line.from, line.to);
        }
    }
}

} // namespace ondrel::widgets
