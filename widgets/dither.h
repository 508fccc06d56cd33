#pragma once
// The dither pattern shared by the steel-look controls: 8 × 8 pixels of silver with white at every
// position whose x and y are both odd. Built once, read-only afterwards.
#include <QImage>

namespace ondrel::widgets {

const QImage& DitherPattern();

} // namespace ondrel::widgets
