/*
 * Keeps the bar values and turns them into a picture on demand: render scales each value to a
 * percentage of the range, then to pixels, and paints the bars from left to right. The setters
 * only store and ask for an update. Limits are applied on single writes and range changes but not
 * on a whole-array write, so the drawing has to cope with values outside the range.
 */
#include "widgets/spectrum.h"

#include "widgets/set_if_changed.h"
#include "widgets/value_range.h"

#include <algorithm>
#include <cmath>

namespace ondrel::widgets {

namespace {

constexpr int kBars = int(std::tuple_size_v<SpectrumArray>);

// Index of bar number channel, or −1 when its low 7 bits do not name one of the 100 bars.
int indexOf(int channel)
{
    // 129 names bar 1 and gives index 0, while 128 masks to 0 and gives −1.
    const int n = channel & 0x7F;
    return n >= 1 && n <= kBars ? n - 1 : -1;
}

} // namespace

TzcSpectrum::TzcSpectrum(QWidget* parent) : DrawnControl(parent)
{
    setMinimumSize(kMinWidth, kMinHeight);
    resize(100, 100);
}

void TzcSpectrum::SetUseSep(bool on)
{
    if (SetIfChanged(fSplit, on))
        update();
}

void TzcSpectrum::SetUseLed(bool on)
{
    if (SetIfChanged(fLed, on))
        update();
}

void TzcSpectrum::SetBarColor(TColor color)
{
    fBarColor = color;
    update();
}

void TzcSpectrum::SetBarOffColor(TColor color)
{
    fBarOff = color;
    update();
}

void TzcSpectrum::SetTopColor(TColor color)
{
    fTopColor = color;
    update();
}

void TzcSpectrum::SetFaceColor(TColor color)
{
    fFaceColor = color;
    update();
}

void TzcSpectrum::SetTopSize(uint8_t size)
{
    if (SetIfChanged(fTop, size))
        update();
}

void TzcSpectrum::SetNumberOfChannels(uint8_t count)
{
    if (SetIfChanged(fNum, count))
        update();
}

void TzcSpectrum::SetMin(int value)
{
    // MinBelow keeps fMin from passing fMax, which std::clamp requires. With Max at 100, writing
    // 150 stores 99, and limitValues then raises lower values to 99.
    fMin = MinBelow(value, fMax);
    limitValues();
    update();
}

void TzcSpectrum::SetMax(int value)
{
    fMax = MaxAbove(value, fMin);
    limitValues();
    update();
}

void TzcSpectrum::SetChannel(int Channel, int Value)
{
    const int i = indexOf(Channel);
    if (i < 0)
        return;
    fData[size_t(i)] = std::clamp(Value, fMin, fMax);
    update();
}

int TzcSpectrum::GetChannel(int Channel) const
{
    const int i = indexOf(Channel);
    return i < 0 ? 0 : fData[size_t(i)];
}

void TzcSpectrum::SetAllChannel(const SpectrumArray& Values)
{
    fData = Values;
    update();
}

int TzcSpectrum::barCount() const
{
    return std::min(fNum & 0x7F, kBars);
}

double TzcSpectrum::BarWidth() const
{
    const int bars = barCount();
    return bars > 0 ? width() / double(bars) : 0.0;
}

double TzcSpectrum::PercentHeight() const
{
    return height() / 100.0;
}

void TzcSpectrum::limitValues()
{
    // The cut is lasting: widening the range again does not bring back the earlier values.
    for (int32_t& v : fData)
        v = std::clamp(v, fMin, fMax);
}

int64_t TzcSpectrum::percentOf(int32_t value) const
{
    const int64_t range = int64_t(fMax) - fMin;
    if (range <= 0)
        return value > fMin ? 100 : 0;
    // The division drops the fraction: 128 in 0…255 gives 12800 / 255 = 50. Values outside the
    // range give results below 0 or above 100.
    return (int64_t(value) - fMin) * 100 / range;
}

QImage TzcSpectrum::render()
{
    const int W = width();
    const int H = height();
    // A QImage with a zero side is null and cannot be painted on, hence at least one pixel each
    // way.
    QImage image(std::max(W, 1), std::max(H, 1), QImage::Format_RGB32);
    TCanvas canvas(&image);
    canvas.Brush = TBrush{fLed ? fBarOff : fFaceColor, bsSolid, {}};
    canvas.Pen = TPen{canvas.Brush.Color, 1};
    canvas.FillRect(TRect(0, 0, W, H));

    // A bar far beyond either edge is drawn as one just beyond it: the same pixels show, and the
    // coordinates stay in range.
    const double reach = double(H) + 256.0 + fTop;
    const int bars = barCount();
    const double W1 = BarWidth();
    const double H1 = PercentHeight();
    for (int i = 0; i < bars; ++i) {
        const int64_t p = percentOf(fData[size_t(i)]);
        // Both edges are cut from the exact position, so rounding does not add up: 30 bars on 100
        // pixels start at 0, 3, 6, 10.
        const int x1 = int(std::trunc(i * W1));
        const int x2 = int(std::trunc((i + 1) * W1)) - (fSplit ? 1 : 0);
        // At 50 percent and a height of 80 the top is row 40. A negative percentage puts y below
        // the image.
        const int y = H - int(std::clamp(std::trunc(double(p) * H1), -reach, reach));
        // The bar covers rows y…H − 1 whichever way round its corners lie.
        canvas.Brush = TBrush{fBarColor, bsSolid, {}};
        canvas.Pen.Color = fBarColor;
        canvas.Rectangle(TRect(x1, std::min(y, H), x2, std::max(y, H)));
        canvas.Pen.Color = fFaceColor;
        canvas.MoveTo(x2, 0);
        canvas.LineTo(x2, H);
        canvas.Brush.Color = fTopColor;
        canvas.Pen.Color = fTopColor;
        canvas.Rectangle(TRect(x1, y, x2, y + fTop));
    }

    // Drawn last so that the lines on odd rows cut through bars and caps alike; a two-row cap
    // keeps one row.
    if (fLed) {
        canvas.Pen.Color = fFaceColor;
        for (int y = 1; y <= H; y += 2) {
            canvas.MoveTo(0, y);
            canvas.LineTo(W, y);
        }
    }
    return image;
}

} // namespace ondrel::widgets
