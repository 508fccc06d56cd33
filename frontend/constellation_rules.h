#pragma once
// The constellation's arithmetic and picture: a raw demodulator symbol scaled into the display range,
// the pixel it lands on, and the picture drawn from the ring of display points. Pure.
#include "receiver/receiver_state.h"

#include <QImage>

#include <cstdint>

namespace ondrel::frontend {

// Round(raw × scale), halves to even, clamped to −128..128.
int32_t ScaledSymbol(int8_t raw, double scale);

// The pixel offset from the panel's centre of a scaled symbol along a side of `panelSize` pixels:
// ((panelSize div 2) − 2) × value div 128, truncated toward zero.
int32_t SymbolPixel(int32_t value, int panelSize);

// The picture of a panel of panelWidth × panelHeight: (width − 2) × (height − 2) black, green axes through
// (width div 2, height div 2), the green ellipse from (width / 10, height / 10) to (9 × width / 10,
// 9 × height / 10), and each ring point as a yellow pixel at (width div 2 + x, height div 2 + y) (positive
// Q downwards). A panel of 2 pixels or less on a side gives a null picture.
QImage ConstellationPicture(const receiver::ConstellationRing& ring, int panelWidth, int panelHeight);

} // namespace ondrel::frontend
