/*
 * Keeps the state of a check box, changes it from the mouse, the space bar and the accelerator,
 * and paints it. All three inputs end in Toggle(), which picks the next state and passes it to
 * SetState(); that stores it before calling Click(), so click handlers already see the new state.
 * A mouse or space press only sets a flag, and the matching release clears the flag before
 * toggling. PaintButton() reads the current state and properties and paints in layers: background,
 * box, mark, frame, caption and focus frame.
 */
#include "widgets/check_box.h"

#include "widgets/caption.h"
#include "widgets/edges.h"

#include <QKeyEvent>

#include <array>

namespace ondrel::widgets {

namespace {

using MarkShape = std::array<const char*, 7>;

// One 7 × 7 bitmap per glyph type, a string per row, with '#' for a painted pixel. GlyphType() is
// used directly as the index, so the order here must match its values.
constexpr std::array<MarkShape, 3> kMarks = {{
    {"......#", ".....##", "#...###", "##.###.", "#####..", ".###...", "..#...."},
    {"##...##", ".##.##.", "..###..", "...#...", "..###..", ".##.##.", "##...##"},
    {".....##", "....##.", "...##..", "..##...", ".##....", "##.....", "#......"},
}};

} // namespace

const QImage& GrayedPattern()
{
    // Built on the first call and kept for the rest of the program, so callers may hold on to the
    // reference.
    static const QImage pattern = [] {
        QImage image(12, 12, QImage::Format_RGB32);
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 12; ++x)
                image.setPixel(x, y, ToQRgb((y % 2 == 0 && x % 2 == 1) ? clGray : clWhite));
        return image;
    }();
    return pattern;
}

TzcFlatCustomCheckBox::TzcFlatCustomCheckBox(QWidget* parent) : TzcFlatCustomBtn(parent)
{
    // The box is clicked the way a system button is: by its own press and release, not by the
    // release-inside rule of the painted controls.
    SetClickEvents(false);
    // With this policy Qt gives no focus on a mouse click; MouseDown() asks for it itself.
    setFocusPolicy(Qt::TabFocus);
    SetAlignment(taLeftJustify);
}

void TzcFlatCustomCheckBox::SetState(TCheckBoxState state)
{
    // Returning here is what keeps a write of the same value from firing a click. It also ends the
    // recursion when a click handler writes back the state it was told about.
    if (state == FState)
        return;
    FState = state;
    Click();
}

// Reports a click and repaints but leaves FState alone; the state changes in SetState(), which
// calls this afterwards.
void TzcFlatCustomCheckBox::Click()
{
    TzcFlatCustomBtn::Click();
    update();
}

void TzcFlatCustomCheckBox::Toggle()
{
    if (!CanFocus())
        return;
    switch (FState) {
    case cbUnchecked:
        // AllowGrayed matters only on leaving the unchecked state. A box already grayed still
        // moves on to checked when graying is off.
        SetState(FAllowGrayed ? cbGrayed : cbChecked);
        break;
    case cbChecked:
        SetState(cbUnchecked);
        break;
    case cbGrayed:
        SetState(cbChecked);
        break;
    }
}

bool TzcFlatCustomCheckBox::DialogChar(QChar ch)
{
    if (!IsAccel(ch, Caption()) || !CanFocus())
        return false;
    setFocus(Qt::ShortcutFocusReason);
    // The focus request may not succeed, for instance in an inactive window, and then the state
    // stays as it is. The character still counts as handled.
    if (hasFocus())
        Toggle();
    return true;
}

void TzcFlatCustomCheckBox::MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)
{
    if (button == Qt::LeftButton) {
        setFocus(Qt::MouseFocusReason);
        mousePressed_ = true;
    }
    TzcFlatCustomBtn::MouseDown(button, shift, x, y);
}

void TzcFlatCustomCheckBox::MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)
{
    if (button == Qt::LeftButton && mousePressed_) {
        // Cleared before the test, so a release outside the control ends the press without
        // toggling. Clearing it before Toggle() also means click handlers find no press in
        // progress.
        mousePressed_ = false;
        if (rect().contains(x, y))
            Toggle();
    }
    TzcFlatCustomBtn::MouseUp(button, shift, x, y);
}

void TzcFlatCustomCheckBox::keyPressEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Space) {
        TzcFlatCustomBtn::keyPressEvent(event);
        return;
    }
    // A space press during a mouse press is ignored, so the two together toggle once, on the mouse
    // release. Auto-repeated presses merely set the flag again.
    if (!mousePressed_)
        spacePressed_ = true;
}

void TzcFlatCustomCheckBox::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Space) {
        TzcFlatCustomBtn::keyReleaseEvent(event);
        return;
    }
    // Auto-repeat sends release and press pairs while the key stays down: not a release.
    if (event->isAutoRepeat())
        return;
    if (spacePressed_) {
        spacePressed_ = false;
        Toggle();
    }
}

void TzcFlatCustomCheckBox::focusOutEvent(QFocusEvent* event)
{
    // Forgets a held space bar, so that releasing it after the focus has left and come back does
    // not toggle the box.
    spacePressed_ = false;
    TzcFlatCustomBtn::focusOutEvent(event);
}

void TzcFlatCustomCheckBox::PaintButton(TCanvas& canvas)
{
    const int W = width();
    const int H = height();
    const bool enabled = isEnabled();
    const bool focused = hasFocus();

    // 1. Placement of the box B and the caption rectangle T.
    TRect box(0, 0, 13, 13);
    switch (HorzAlign()) {
    case zbha_Center:
        // Centres the 13 pixel box in the height: for H = 33 it starts at row 10.
        box.Offset(0, (H - 13) / 2);
        break;
    case zbha_Top:
        break;
    case zbha_Bottom:
        box.Offset(0, H - 13);
        break;
    }
    TRect text;
    if (Alignment() == taRightJustify) {
        // The box moves to the right edge and the caption takes the left side. With W = 100 the
        // box spans columns 87 to 99 and the caption area ends before column 83, the same gap of 4
        // pixels as in the other layout.
        box.Offset(W - 13, 0);
        text = TRect(0, 0, W - 17, H);
    } else {
        text = TRect(17, 0, W, H);
    }
    text.Inflate(-2, -2);

    // 2. Background and box.
    canvas.Brush = TBrush{Color(), bsSolid, {}};
    canvas.FillRect(TRect(0, 0, W, H));
    canvas.Brush.Color = enabled ? GlyphBkColor() : Color();
    canvas.FillRect(box);

    // 3. Mark.
    if (FState == cbChecked) {
        const TColor mark = enabled ? GlyphColor() : clGray;
        const MarkShape& shape = kMarks[GlyphType()];
        // The offset of 3 centres the 7 pixel mark in the 13 pixel box, on columns and rows 3 to
        // 9. The shadow frames, painted later, cover the box from column and row 10 on and so
        // leave the mark whole.
        for (int i = 0; i < 7; ++i)
            for (int j = 0; j < 7; ++j)
                if (shape[size_t(i)][j] == '#')
                    canvas.SetPixel(box.Left + j + 3, box.Top + i + 3, mark);
    } else if (FState == cbGrayed) {
        TRect inner = box;
        inner.Inflate(-2, -2);
        canvas.BrushCopy(inner, GrayedPattern(), TRect(0, 0, 10, 10), clWhite);
    }

    // 4. Frame.
    paintFrame(canvas, box);

    // 5. Caption.
    canvas.Font = font();
    canvas.Font.setBold(DefaultLook() == dlfBold && focused);
    canvas.FontColor = FontColor();
    // The accelerator field is left at its default of true, which agrees with DialogChar() always
    // looking for an '&' in the caption.
    DrawCaption(canvas, text, Caption(), CaptionFormat{HorzAlign(), MultipleLines(), WordWrap(), Alignment()}, enabled);

    // 6. Focus frame around the caption.
    canvas.Brush = TBrush{GlyphBkColor(), bsSolid, {}};
    canvas.Pen.Color = FontColor();
    // Undoes the earlier inset of 2, so the focus frame runs around the full caption area and not
    // through the text.
    text.Inflate(2, 2);
    if (Alignment() == taRightJustify)
        text.Offset(1, 0);
    if (FocusFrame() && focused)
        canvas.DrawFocusRect(text);
}

void TzcFlatCustomCheckBox::paintFrame(TCanvas& canvas, TRect box) const
{
    // Styles that react to the pointer draw their frame, or the dark part of it, only while this
    // is true. Their counterparts with Always in the name, and zcbtNormal, ignore it.
    const bool active = IsHovered() || hasFocus();
    const int L = box.Left;
    const int T = box.Top;
    const int R = box.Right;
    const int B = box.Bottom;
    switch (FrameStyle()) {
    case zcbtNormal:
    case zcbtFlat:
        if (FrameStyle() == zcbtFlat && !active)
            break;
        DrawEdge(canvas, box, edSunkenOuter, esAll);
        DrawEdge(canvas, box, edSunkenInner, esBottomRight);
        canvas.Pen = TPen{clBlack, 1};
        canvas.Polyline({{box.Left, box.Bottom - 1}, {box.Left, box.Top}, {box.Right, box.Top}});
        break;
    case zcbtFlatRaised:
    case zcbtAlwaysFlatRaised:
        if (FrameStyle() == zcbtFlatRaised && !active)
            break;
        canvas.Brush = TBrush{clBtnFace, bsSolid, {}};
        DrawEdge(canvas, box, edRaisedOuter, esAll);
        DrawEdge(canvas, box, edRaisedInner, esBottomRight);
        break;
    case zcbtFlatShadow:
    case zcbtAlwaysFlatShadow:
        canvas.Brush = TBrush{NonShadowColor(), bsSolid, {}};
        // The light strips are 3 pixels thick along the right and bottom edges. The dark ones are
        // 2 thick and start 2 pixels in, so in a box at 0,0 they fill columns and rows 11 and 12
        // and leave a light line at 10.
        canvas.FillRect(TRect(L, B - 3, L + 3, B));
        canvas.FillRect(TRect(R - 3, T, R, T + 3));
        canvas.FillRect(TRect(R - 3, T, R, B));
        canvas.FillRect(TRect(L, B - 3, R, B));
        if (FrameStyle() == zcbtAlwaysFlatShadow || active) {
            canvas.Brush.Color = ShadowColor();
            canvas.FillRect(TRect(L + 2, B - 2, R, B));
            canvas.FillRect(TRect(R - 2, T + 2, R, B));
        }
        break;
    case zcbtFlatFocusFrame:
    case zcbtAlwaysFlatFocusFrame:
        if (FrameStyle() == zcbtFlatFocusFrame && !active)
            break;
        canvas.Pen = TPen{FrameColor(), 1};
        // Right and Bottom are exclusive, hence the -1: a box at 0,0 is framed from 0 to 12.
        // Repeating the first point closes the line.
        canvas.Polyline({{L, T}, {L, B - 1}, {R - 1, B - 1}, {R - 1, T}, {L, T}});
        break;
    case zcbtFlatThickFrame:
    case zcbtAlwaysFlatThickFrame:
        if (FrameStyle() == zcbtFlatThickFrame && !active)
            break;
        canvas.Pen = TPen{FrameColor(), 1};
        canvas.Polyline({{L, T}, {L, B - 1}, {R - 1, B - 1}, {R - 1, T}, {L, T}});
        canvas.Polyline({{L + 1, T + 1}, {L + 1, B - 2}, {R - 2, B - 2}, {R - 2, T + 1}, {L + 1, T + 1}});
        break;
    case zcbtAlwaysFlat:
        break;
    }
}

} // namespace ondrel::widgets
