#pragma once
// Captions of the buttons, check boxes and switches: placement flags, embossed drawing when disabled,
// and the accelerator character marked with '&'.
#include "widgets/canvas.h"
#include "widgets/control_types.h"

#include <QChar>
#include <QString>

namespace ondrel::widgets {

struct CaptionFormat {
    zbHorzAlign vertical = zbha_Center;
    bool multipleLines = false;
    bool wordWrap = false;
    TAlignment alignment = taCenter;
    bool accelerator = true; // a '&' marks the accelerator; off: the text is drawn as it is
};

// TextFlag set of a caption format (vertical placement only takes effect on a single line).
unsigned CaptionFlags(const CaptionFormat& format);

// Draws the first 255 characters of caption in r with the canvas font. Enabled: once in the font
// colour. Disabled: embossed, white one pixel down and right, then grey (128,128,128) in place.
void DrawCaption(TCanvas& canvas, const TRect& r, const QString& caption, const CaptionFormat& format, bool enabled);

// The character after a single '&' ("&&" stands for a literal ampersand), or a null QChar.
QChar AcceleratorOf(const QString& caption);
// Whether ch is the caption's accelerator (letters compare without case).
bool IsAccel(QChar ch, const QString& caption);

} // namespace ondrel::widgets
