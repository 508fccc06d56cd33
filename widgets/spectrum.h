#pragma once
// Up to 100 values shown as vertical bars side by side, like the bands of an audio spectrum display:
// optionally segmented (every second pixel row in the face colour), with a one-pixel gap between bars
// and a coloured cap inside the top of each bar.
//
// Bar n (1-based) holds the value at index n − 1. SetChannel limits a value to Min…Max; SetAllChannel
// takes values as they come, so a bar may overshoot the top (clipped) or the bottom (empty).
// Bar numbers are their low 7 bits; numbers that then fall outside 1…100 are ignored by SetChannel and
// read as 0 by GetChannel. A bar count whose low 7 bits are 0 draws no bars, one above 100 draws 100.
// With Min equal to Max a bar is empty at or below Min and full above it.
#include "widgets/canvas.h"
#include "widgets/drawn_control.h"

#include <array>
#include <cstdint>

namespace ondrel::widgets {

using SpectrumArray = std::array<int32_t, 100>;

class TzcSpectrum : public DrawnControl {
    Q_OBJECT
public:
    static constexpr int kMinWidth = 20;
    static constexpr int kMinHeight = 35;

    explicit TzcSpectrum(QWidget* parent = nullptr);

    bool UseSep() const { return fSplit; }
    void SetUseSep(bool on);
    bool UseLed() const { return fLed; }
    void SetUseLed(bool on);
    TColor BarColor() const { return fBarColor; }
    void SetBarColor(TColor color);
    TColor BarOffColor() const { return fBarOff; }
    void SetBarOffColor(TColor color);
    TColor TopColor() const { return fTopColor; }
    void SetTopColor(TColor color);
    TColor FaceColor() const { return fFaceColor; }
    void SetFaceColor(TColor color);
    // Cap height in pixels, stored as written; 0 draws no cap.
    uint8_t TopSize() const { return fTop; }
    void SetTopSize(uint8_t size);
    uint8_t NumberOfChannels() const { return fNum; }
    void SetNumberOfChannels(uint8_t count);
    // A Min write above Max lands on Max − 1, a Max write below Min on Min + 1; then every stored value
    // is limited to the new range.
    int Min() const { return fMin; }
    void SetMin(int value);
    int Max() const { return fMax; }
    void SetMax(int value);

    void SetChannel(int Channel, int Value);
    int GetChannel(int Channel) const;
    void SetAllChannel(const SpectrumArray& Values);

    // Width of one bar's slot (0 when no bar is drawn) and height of one percent, in pixels.
    double BarWidth() const;
    double PercentHeight() const;

    QImage render() override;

private:
    // The number of bars drawn: the low 7 bits of NumberOfChannels, at most 100.
    int barCount() const;
    void limitValues();
    // Height of a bar in percent of the control, 64-bit so that unlimited values cannot overflow.
    int64_t percentOf(int32_t value) const;

    bool fSplit = true;
    bool fLed = true;
    TColor fFaceColor = clBlack;
    TColor fBarColor = clLime;
    TColor fBarOff = RGBColor(0, 128, 0);
    TColor fTopColor = clYellow;
    uint8_t fTop = 2;
    SpectrumArray fData{};
    int fMin = 0;
    int fMax = 100;
    uint8_t fNum = 20;
};

} // namespace ondrel::widgets
