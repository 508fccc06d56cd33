// The paint canvas: its three misuse reports, drawing that shows on the linked control, pixel reads,
// and the release when painting ends, the control goes or the control changes.
#include "widgets/comp_canvas.h"
#include "widgets/move_panel.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace ondrel::widgets;

namespace {

// grab() paints the widget afresh into a pixmap, so this reads what the control would show now,
// including drawing kept from finished paintings.
TColor shownAt(QWidget* w, int x, int y)
{
    return FromQRgb(w->grab().toImage().pixel(x, y));
}

// The canvas is declared after the host and is therefore destroyed first, while its linked control
// still exists.
class CompCanvasTest : public testing::Test {
protected:
    void SetUp() override
    {
        host.resize(200, 150);
        target = makeTarget(10, 10);
        host.show();
    }

    // Without a bevel the panel is navy right to its edges, so any other colour must come from the
    // canvas. The explicit show() matters for panels added once the host is visible, as Qt does
    // not show such children by itself.
    TzMovePanel* makeTarget(int x, int y)
    {
        auto* panel = new TzMovePanel(&host);
        panel->setGeometry(x, y, 60, 40);
        panel->SetBevelOuter(bvNone);
        panel->SetColor(clNavy);
        panel->show();
        return panel;
    }

    QWidget host;
    TzMovePanel* target = nullptr;
    TzCompCanvas canvas;
};

// An empty result means success. That is why the tests assert that StartPaint and EndPaint are
// false when they expect them to work.
std::string text(const CompCanvasResult& r)
{
    return r ? r->Message().toStdString() : std::string("ok");
}

} // namespace

TEST_F(CompCanvasTest, MisuseIsReportedWithItsText)
{
    EXPECT_EQ(text(canvas.StartPaint()), "No component to draw on");
    EXPECT_EQ(text(canvas.EndPaint()), "We are not drawing");
    canvas.SetControlComponent(target);
    EXPECT_EQ(text(canvas.StartPaint()), "ok");
    // The refused second start leaves the running painting intact, so the EndPaint below still
    // succeeds once.
    EXPECT_EQ(text(canvas.StartPaint()), "We are allready drawing");
    EXPECT_TRUE(canvas.IsPainting());
    EXPECT_EQ(text(canvas.EndPaint()), "ok");
    EXPECT_EQ(text(canvas.EndPaint()), "We are not drawing");
}

TEST_F(CompCanvasTest, DrawingShowsOverTheControlAndPixelsReadWhatIsShown)
{
    canvas.SetControlComponent(target);
    ASSERT_FALSE(canvas.StartPaint());
    TCanvas* c = canvas.Canvas();
    c->Brush.Color = clRed;
    c->FillRect(TRect(2, 2, 6, 6));
    EXPECT_EQ(c->Pixel(3, 3), clRed);
    EXPECT_EQ(c->Pixel(20, 20), clNavy) << "the control's own painting shows where nothing was drawn";
    // The panel is 60 wide, so its last column is 59; reading outside it gives clInvalid rather
    // than a clamped pixel.
    EXPECT_EQ(c->Pixel(60, 5), clInvalid);
    EXPECT_EQ(c->Pixel(-1, 5), clInvalid);
    ASSERT_FALSE(canvas.EndPaint());
    EXPECT_EQ(shownAt(target, 3, 3), clRed);
    EXPECT_EQ(shownAt(target, 20, 20), clNavy);
    EXPECT_EQ(c->Pixel(3, 3), clInvalid) << "no pixels outside a painting";
}

TEST_F(CompCanvasTest, EachPaintingStartsWithAFreshCanvas)
{
    canvas.SetControlComponent(target);
    // Callers may keep this pointer across paintings: pen and brush go back to their defaults, but
    // the canvas object itself stays the same.
    TCanvas* before = canvas.Canvas();
    ASSERT_FALSE(canvas.StartPaint());
    canvas.Canvas()->Pen.Color = clRed;
    canvas.Canvas()->Brush.Style = bsClear;
    ASSERT_FALSE(canvas.EndPaint());
    ASSERT_FALSE(canvas.StartPaint());
    EXPECT_EQ(canvas.Canvas()->Pen.Color, clBlack);
    EXPECT_EQ(canvas.Canvas()->Brush.Style, bsSolid);
    EXPECT_EQ(canvas.Canvas(), before) << "a kept pointer stays usable";
    ASSERT_FALSE(canvas.EndPaint());
}

// A linked control alone is not enough. Without StartPaint even a fill of the whole panel leaves
// it navy.
TEST_F(CompCanvasTest, DrawingOutsideAPaintingDoesNothing)
{
    canvas.SetControlComponent(target);
    canvas.Canvas()->Brush.Color = clRed;
    canvas.Canvas()->FillRect(TRect(0, 0, 60, 40));
    EXPECT_EQ(shownAt(target, 3, 3), clNavy);
}

TEST_F(CompCanvasTest, FreeingTheControlWhilePaintingLeavesTheCanvasUsable)
{
    canvas.SetControlComponent(target);
    ASSERT_FALSE(canvas.StartPaint());
    // Deleting the control also takes it out of the host, so it is not freed twice. The canvas
    // must drop both its link and the running painting, and "target" must not be used from here
    // on.
    delete target;
    EXPECT_FALSE(canvas.IsPainting());
    EXPECT_EQ(canvas.ControlComponent(), nullptr);
    // Must be harmless with neither a control nor a painting. The rest of the test shows that the
    // same canvas can then be linked to a new control.
    canvas.Canvas()->FillRect(TRect(0, 0, 10, 10));

    auto* next = makeTarget(80, 10);
    canvas.SetControlComponent(next);
    ASSERT_FALSE(canvas.StartPaint());
    canvas.Canvas()->Brush.Color = clYellow;
    canvas.Canvas()->FillRect(TRect(0, 0, 5, 5));
    ASSERT_FALSE(canvas.EndPaint());
    EXPECT_EQ(shownAt(next, 1, 1), clYellow);
}

TEST_F(CompCanvasTest, ChangingTheControlWhilePaintingEndsThePainting)
{
    canvas.SetControlComponent(target);
    ASSERT_FALSE(canvas.StartPaint());
    auto* next = makeTarget(80, 10);
    canvas.SetControlComponent(next);
    EXPECT_FALSE(canvas.IsPainting());
    EXPECT_EQ(canvas.ControlComponent(), next);
    // The new control can be painted at once, with no EndPaint for the old one, because changing
    // the control has already ended that painting.
    EXPECT_FALSE(canvas.StartPaint());
    ASSERT_FALSE(canvas.EndPaint());
}

// Both paintings are open at the same time and end in reverse order. Neither may overwrite the
// other's rectangle, so both colours show afterwards.
TEST_F(CompCanvasTest, CanvasesOnOneControlShareWhatTheyDraw)
{
    TzCompCanvas second;
    canvas.SetControlComponent(target);
    second.SetControlComponent(target);
    ASSERT_FALSE(canvas.StartPaint());
    ASSERT_FALSE(second.StartPaint());
    canvas.Canvas()->Brush.Color = clRed;
    canvas.Canvas()->FillRect(TRect(0, 0, 5, 5));
    second.Canvas()->Brush.Color = clLime;
    second.Canvas()->FillRect(TRect(10, 10, 15, 15));
    ASSERT_FALSE(second.EndPaint());
    ASSERT_FALSE(canvas.EndPaint());
    EXPECT_EQ(shownAt(target, 1, 1), clRed);
    EXPECT_EQ(shownAt(target, 11, 11), clLime);
}

TEST_F(CompCanvasTest, DestroyedWhilePaintingKeepsTheDrawing)
{
    {
        TzCompCanvas local;
        local.SetControlComponent(target);
        ASSERT_FALSE(local.StartPaint());
        local.Canvas()->Brush.Color = clRed;
        local.Canvas()->FillRect(TRect(0, 0, 5, 5));
    }
    EXPECT_EQ(shownAt(target, 1, 1), clRed);
}

TEST_F(CompCanvasTest, DrawingSurvivesAResizeOfTheControl)
{
    canvas.SetControlComponent(target);
    ASSERT_FALSE(canvas.StartPaint());
    canvas.Canvas()->Brush.Color = clRed;
    canvas.Canvas()->FillRect(TRect(0, 0, 5, 5));
    ASSERT_FALSE(canvas.EndPaint());
    target->resize(100, 80);
    EXPECT_EQ(shownAt(target, 1, 1), clRed);
    // This point lay outside the old 60 by 40 area, so the enlarged part must show the control's
    // own colour.
    EXPECT_EQ(shownAt(target, 90, 70), clNavy);
    ASSERT_FALSE(canvas.StartPaint());
    canvas.Canvas()->Brush.Color = clRed;
    // Covers only the new bottom right corner, which shows that a later painting can use the full
    // new size.
    canvas.Canvas()->FillRect(TRect(95, 75, 100, 80));
    ASSERT_FALSE(canvas.EndPaint());
    EXPECT_EQ(shownAt(target, 97, 77), clRed);
}
