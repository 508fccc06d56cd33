#pragma once
// A 24-bit picture for fast pixel work: rows top-down, each pixel blue, green, red, each row padded to
// a multiple of 4 bytes (stride 3 × Width + Width mod 4), with a table of row addresses. The pixel
// effects change the picture in place; results are limited to 0…255 per component.
#include "widgets/canvas.h"

#include <QImage>

#include <cstdint>
#include <functional>
#include <vector>

namespace ondrel::widgets {

class TzFastBmp {
public:
    // A uniform integer 0…n − 1 (n ≥ 1).
    using RandomFn = std::function<int32_t(int32_t n)>;

    // Create: a black Width × Height picture; a size of 0 or less, or one too large to hold, gives an
    // empty picture (0 × 0, no pixels).
    TzFastBmp(int width, int height);
    // CreateFromBmp: a copy of bmp's pixels.
    explicit TzFastBmp(const QImage& bmp);
    TzFastBmp(const TzFastBmp&) = delete;
    TzFastBmp& operator=(const TzFastBmp&) = delete;

    int Width = 0;
    int Height = 0;
    // Height × RowI bytes.
    int Size = 0;
    // Bytes from one row to the next.
    int RowI = 0;
    uint8_t* Bits = nullptr;
    // CalcSet[y] is the address of row y.
    std::vector<uint8_t*> CalcSet;
    // The noise effects draw from this; a seeded generator of its own unless replaced.
    RandomFn Random;

    // The pixel as an RGB colour; clInvalid (−1) outside the picture.
    TColor GetPixel(int x, int y) const;
    // Stores the colour (system colours resolved); nothing outside the picture.
    void SetPixel(int x, int y, TColor color);
    // The address of row y, or none outside the picture.
    uint8_t* GetLine(int y) const;
    // Copies 3 × Width bytes from Line into row y, or from row y into Line; nothing outside.
    void SetLine(int y, const uint8_t* Line);
    void GetScanLine(int y, uint8_t* Line) const;
    // Copies the picture 1:1 to the canvas at (X, Y).
    void Draw(TCanvas& canvas, int X, int Y) const;
    // The picture as a 32-bit image.
    QImage ToImage() const;

    // Each component c := c + Random(Value) − Value div 2, three draws per pixel, red first. A Value of
    // 0 or less changes nothing.
    void ColorNoise(int Value);
    // One draw Random(Value) − Value div 2 per pixel, added to its three components. A Value of 0 or
    // less changes nothing.
    void BWNoise(int Value);
    // Each component moves away from (or towards) the pixel's mean m = (R + G + B) div 3:
    // c := m + Value × (c − m) div 255.
    void Saturation(int Value);
    // Each component moves away from (or towards) the middle: with t its distance from 127,
    // k := Value × t div 255, added above the middle and taken off below it.
    void Contrast(int Value);
    // In place, row by row from the top, left to right: c := (left + right + up + down + Value × c)
    // div (Value + 4), the left and upper neighbours already changed. A missing neighbour at an edge
    // is the one across the pixel (the row below for the top row, ...), or the pixel itself in a
    // picture one pixel wide or high. A Value of −4 changes nothing.
    void Sharpen(int Value);
    // In place, each pixel := the per-component average (sum div 4) of the four pixels at
    // (x ∓ Value, y ∓ Value). A neighbour before the first row or column is taken from the current
    // row or column, one beyond the last from the last. A Value of 0 changes nothing.
    void Blur(int Value);
    // Blur with Value, Value − 1, …, 1 in turn.
    void GaussianBlur(int Value);

private:
    void allocate(int width, int height);
    int32_t random(int32_t n);
    // Calls f(b, g, r) with references to the components of every pixel, row by row.
    template <class F>
    void forEachPixel(F&& f);

    QImage image_;
};

} // namespace ondrel::widgets
