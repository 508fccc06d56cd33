/*
 * Turns a caption's layout into text flags, draws the caption with them and finds its accelerator
 * character. DrawCaption() borrows the canvas: it changes the brush style and font colour and puts
 * both back at the end. IsAccel() builds on AcceleratorOf(), so the rule for doubled ampersands is
 * kept in one place.
 */
#include "widgets/caption.h"

namespace ondrel::widgets {

unsigned CaptionFlags(const CaptionFormat& format)
{
    unsigned flags = 0;
    switch (format.vertical) {
    case zbha_Center:
        flags |= tfVCenter;
        break;
    case zbha_Top:
        flags |= tfTop;
        break;
    case zbha_Bottom:
        flags |= tfBottom;
        break;
    }
    if (!format.multipleLines)
        flags |= tfSingleLine;
    if (format.wordWrap)
        flags |= tfWordBreak;
    if (!format.accelerator)
        flags |= tfNoPrefix;
    switch (format.alignment) {
    case taLeftJustify:
        flags |= tfLeft;
        break;
    case taRightJustify:
        flags |= tfRight;
        break;
    case taCenter:
        flags |= tfCenter;
        break;
    }
    return flags;
}

void DrawCaption(TCanvas& canvas, const TRect& r, const QString& caption, const CaptionFormat& format, bool enabled)
{
    const QString text = caption.left(255);
    const unsigned flags = CaptionFlags(format);
    const TBrushStyle savedStyle = canvas.Brush.Style;
    const TColor savedColor = canvas.FontColor;
    canvas.Brush.Style = bsClear;
    if (enabled) {
        canvas.DrawText(text, r, flags);
    } else {
        TRect shifted = r;
        shifted.Offset(1, 1);
        // White goes first so that the grey text covers it where the two overlap.
        canvas.FontColor = clWhite;
        canvas.DrawText(text, shifted, flags);
        canvas.FontColor = clGray;
        canvas.DrawText(text, r, flags);
    }
    canvas.FontColor = savedColor;
    canvas.Brush.Style = savedStyle;
}

QChar AcceleratorOf(const QString& caption)
{
    // Stopping one short of the end means a trailing '&' marks nothing and an empty caption skips
    // the loop. In "Save && E&xit" the pair is stepped over and the answer is 'x'.
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != u'&')
            continue;
        if (caption[i + 1] == u'&') {
            ++i;
            continue;
        }
        return caption[i + 1];
    }
    return QChar();
}

bool IsAccel(QChar ch, const QString& caption)
{
    const QChar accel = AcceleratorOf(caption);
    // Without the null checks, a null ch would match a caption that has no accelerator.
    return !accel.isNull() && !ch.isNull() && accel.toUpper() == ch.toUpper();
}

} // namespace ondrel::widgets
