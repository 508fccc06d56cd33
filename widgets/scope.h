#pragma once
// A chart recorder of one or two integer signals: the recent history of each is drawn as a line that
// scrolls from right to left over an optional grid. The newest sample is at the right edge; each push
// moves the older ones one pixel to the left.
//
// Vertical grid lines are counted from the right edge, where the newest sample is. Samples outside Min…Max leave the picture. A grid step of 0 draws no lines in
// that direction; with Min equal to Max a sample at Min lies on the bottom row and higher ones above
// the picture.
#include "widgets/canvas.h"
#include "widgets/drawn_control.h"

#include <array>
#include <cstdint>
#include <functional>

namespace ondrel::widgets {

// A history; index 0 is the newest sample.
using BeamArray = std::array<int32_t, 1001>;

// Asked before each push; clearing DoPush cancels it.
using tPushEvent = std::function<void(QWidget* sender, bool& DoPush)>;

class TzScope : public DrawnControl {
    Q_OBJECT
public:
    // Bounds: the width stays within 20…1000 pixels and the height at 35 or more.
    static constexpr int kMinWidth = 20;
    static constexpr int kMaxWidth = 1000;
    static constexpr int kMinHeight = 35;

    explicit TzScope(QWidget* parent = nullptr);

    tPushEvent OnBeforePush;

    bool AutoPush() const { return fAutoPush; }
    void SetAutoPush(bool on) { fAutoPush = on; }
    // Min stays below Max and Max above Min: a write past the other end lands one beyond it.
    int Min() const { return fMin; }
    void SetMin(int value);
    int Max() const { return fMax; }
    void SetMax(int value);
    // Pixels between vertical grid lines, limited to 0…Width.
    int GridXstep() const { return fGridX; }
    void SetGridXstep(int step);
    // Value units between horizontal grid lines.
    int GridYstep() const { return fGridY; }
    void SetGridYstep(int step);
    bool ShowGrid() const { return fGrid; }
    void SetShowGrid(bool on);
    TColor GridColor() const { return fGridColor; }
    void SetGridColor(TColor color);
    TColor Beam1Color() const { return fBeamColor1; }
    void SetBeam1Color(TColor color);
    TColor Beam2Color() const { return fBeamColor2; }
    void SetBeam2Color(TColor color);
    bool ShowBeam1() const { return fUseBeam1; }
    void SetShowBeam1(bool on);
    bool ShowBeam2() const { return fUseBeam2; }
    void SetShowBeam2(bool on);
    TColor FaceColor() const { return fFaceColor; }
    void SetFaceColor(TColor color);
    // The values taken by the next push; with AutoPush every write pushes both beams.
    int Channel1() const { return fIn1; }
    void SetChannel1(int value);
    int Channel2() const { return fIn2; }
    void SetChannel2(int value);
    // Offsets added to each beam's samples when drawn.
    int Ajust1() const { return fAjust1; }
    void SetAjust1(int offset);
    int Ajust2() const { return fAjust2; }
    void SetAjust2(int offset);

    // Adds Channel1 and Channel2 as the newest samples (unless OnBeforePush cancels) and repaints.
    void Push();
    // Replace samples 0…999 of a history; the oldest sample keeps its value.
    void SetAllChannel1(const BeamArray& Values);
    void SetAllChannel2(const BeamArray& Values);

    const BeamArray& Beam1() const { return fBeam1; }
    const BeamArray& Beam2() const { return fBeam2; }

    QImage render() override;

private:
    void paintGrid(TCanvas& canvas) const;
    void paintBeam(TCanvas& canvas, const BeamArray& beam, int adjust) const;

    TColor fFaceColor = clBlack;
    bool fGrid = true;
    TColor fGridColor = clGreen;
    TColor fBeamColor1 = clLime;
    TColor fBeamColor2 = clYellow;
    int fGridX = 10;
    int fGridY = 10;
    int fMin = 0;
    int fMax = 100;
    BeamArray fBeam1{};
    BeamArray fBeam2{};
    bool fUseBeam1 = true;
    bool fUseBeam2 = false;
    int fIn1 = 0;
    int fIn2 = 0;
    bool fAutoPush = false;
    int fAjust1 = 0;
    int fAjust2 = 0;
};

} // namespace ondrel::widgets
