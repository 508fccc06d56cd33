#pragma once
// Integer helpers of the drawing code.
#include <cstdint>

namespace ondrel::widgets {

// a × b / c computed in 64 bits and rounded to the nearest integer, halves away from zero. Answers −1
// when c is 0 or the result does not fit 32 bits (callers guard those cases where −1 would hurt).
int32_t MulDiv(int32_t a, int32_t b, int32_t c);

// The nearest integer, halves to even (0.5 → 0, 1.5 → 2, −2.5 → −2). Values beyond the int range saturate.
int32_t Round(double x);

} // namespace ondrel::widgets
