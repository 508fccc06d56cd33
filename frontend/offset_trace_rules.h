#pragma once
// The carrier-offset trace's history and picture: a ring of found carrier offsets (kHz), one per pixel
// row of the trace image, and the picture that draws them against the offset fixed at lock. Pure.
#include <QImage>

#include <array>
#include <cstdint>

namespace ondrel::frontend {

// The offsets kept, 1-based (index 1 .. Rows()), as many as the trace image has rows, at most 1000.
class CarrierOffsetRing {
public:
    static constexpr int Room = 1000;

    // Empty, for an image of `imageHeight` rows.
    void Reset(int imageHeight);
    // MemoriseTraceDerot: until the ring is full each offset goes after the last one; then each
    // overwrites the oldest, from index 1 on.
    void Memorise(int32_t offset);

    int Rows() const { return rows_; }
    uint16_t TraceCount() const { return count_; }
    uint16_t TracePosition() const { return position_; } // the newest entry (0 while empty)
    // The index of the i-th newest entry (i = 0 the newest), for i < TraceCount().
    int NewestIndex(int i) const;
    // The entry at a 1-based index.
    int32_t At(int index) const { return trace_[static_cast<size_t>(index)]; }

private:
    std::array<int32_t, Room + 1> trace_{}; // CarrierOffsetTrace; index 0 unused
    int rows_ = 0;
    uint16_t count_ = 0;
    uint16_t position_ = 0;
};

// The half range of the trace, kHz: 16000 / (2 << item) (8000 for item 0 down to 125 for item 6). A scan
// width radio with no item selected (or an item out of its range) counts as its form's item 4 (500 kHz).
int TraceHalfRangeKhz(int scanWidthItem);

// The column of an offset on a trace `width` pixels wide: width div 2 − Round((target − offset) /
// halfRange × (width div 2)); the target lies on the centre line. Far offsets are held within ±2^20
// pixels so that drawing towards them stays short.
int TraceColumn(int32_t target, int32_t offset, int halfRangeKhz, int width);

// dessineTraceDerot's picture (steps 2 and 3) over `picture`: black, the centre line in the highlight
// colour from the top to the bottom, then a yellow line through the entries, newest first on the bottom row
// and each older one a row higher.
void DrawOffsetTrace(QImage& picture, const CarrierOffsetRing& ring, int32_t target, int halfRangeKhz);

} // namespace ondrel::frontend
