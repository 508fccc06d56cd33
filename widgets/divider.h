#pragma once
// A bevelled separator line between groups of controls: two one-pixel lines, horizontal along the top
// or vertical along the left, in the button highlight and shadow colours (raised: highlight first;
// sunken: shadow first). The control is not opaque: the rest of its area shows the parent.
#include "widgets/drawn_control.h"

#include <cstdint>

namespace ondrel::widgets {

enum doType : uint8_t { doHorz, doVert };

class TzDivider : public DrawnControl {
    Q_OBJECT
public:
    // Horizontal, sunken, 50 x 50.
    explicit TzDivider(QWidget* parent = nullptr);

    doType Orientation() const { return fOrientation; }
    // A change repaints; the same value does nothing.
    void SetOrientation(doType orientation);
    bool Raised() const { return fRaised; }
    void SetRaised(bool raised);
    // A size of 1 or less becomes 2.
    void SetWidth(int width);
    void SetHeight(int height);

    QImage render() override;

private:
    doType fOrientation = doHorz;
    bool fRaised = false;
};

} // namespace ondrel::widgets
