// The window's layout as values: every view on a 1920 x 1080 and a 1024 x 600 screen, the video
// definitions, the guarded scales, the client-size steps, the floating panels and the window's texts.
#include "app/layout/floating_panels.h"
#include "app/layout/screen_layout.h"
#include "app/layout/window_texts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace ondrel::testing {
namespace {

using namespace ondrel::app::layout;

// The panels as the window's placement table designs them.
DesignedPanels Designed()
{
    DesignedPanels p;
    p.tuner = {240, 580};
    p.settings = {720, 580};
    p.decoding = {240, 580};
    p.instruments = {960, 190};
    p.quit = {240, 190};
    p.tunerLeft = 0;
    p.settingsAt = {240, 0};
    p.frame = {4, 4, 412, 200};
    return p;
}

LayoutInput Input(Size screen, uint8_t mode, Zoom zoom, bool expert, bool dual = false)
{
    LayoutInput in;
    in.panels = Designed();
    in.screen = screen;
    in.frameMargins = {4, 30};
    in.window = {1925, 40};
    in.saved = {100, 50};
    in.lastClient = {1070, 730};
    in.displayMode = mode;
    in.zoom = zoom;
    in.expert = expert;
    in.dualScreen = dual;
    in.definition = {720, 540}; // "4/3"
    return in;
}

constexpr Size FullHd{1920, 1080};
constexpr Size Small{1024, 600};

struct ViewCase {
    const char* what;
    Size screen;
    uint8_t mode;
    Zoom zoom;
    bool expert;
    bool dual;
    // Expected.
    Point window;
    Border border;
    Size client;
    Size content;
    Rect video;
    Point decoding, instruments, quit;
    bool tuner, decodingShown, instrumentsShown, settings;
};

TEST(ScreenLayout, EveryViewOnBothScreens)
{
    const Border F = Border::Fixed, N = Border::None, S = Border::Sizeable;
    const ViewCase cases[] = {
        // 1920 x 1080: "x1" shows the 4/3 picture pixel for pixel between the side panels, centred in height.
        {"x1", FullHd, 0, Zoom::X1, false, false, {100, 50}, F, {1201, 771}, {1201, 771}, {240, 20, 720, 540},
         {960, 0}, {0, 580}, {960, 580}, true, true, true, false},
        {"x1 dual", FullHd, 0, Zoom::X1, false, true, {100, 50}, F, {1201, 771}, {1201, 771}, {240, 20, 720, 540},
         {960, 0}, {0, 580}, {960, 580}, true, true, true, false},
        // "adapt": as wide as the instruments leave between the side panels.
        {"adapt", FullHd, 4, Zoom::Adapt, false, false, {100, 50}, F, {1201, 771}, {1201, 771}, {243, 23, 712, 534},
         {960, 0}, {0, 580}, {960, 580}, true, true, true, false},
        // "maxi" 3: the screen less the side panels, the instruments and the border; top left, sizeable.
        {"maxi 3", FullHd, 3, Zoom::Maxi, false, false, {0, 0}, S, {1628, 1050}, {1628, 1051}, {240, 0, 1147, 860},
         {1387, 0}, {213, 860}, {1173, 860}, true, true, true, false},
        {"maxi 3 dual", FullHd, 3, Zoom::Maxi, false, true, {1925, 0}, S, {1628, 1050}, {1628, 1051}, {240, 0, 1147, 860},
         {1387, 0}, {213, 860}, {1173, 860}, true, true, true, false},
        // Full screen without a border: the video centred, without panels (1) or with the instruments (2).
        {"maxi 1", FullHd, 1, Zoom::Maxi, false, false, {0, 0}, N, {1920, 1080}, {1920, 1080}, {240, 0, 1440, 1080},
         {1680, 0}, {360, 890}, {1320, 890}, false, false, false, false},
        {"maxi 2", FullHd, 2, Zoom::Maxi, false, false, {0, 0}, N, {1920, 1080}, {1920, 1080}, {240, 0, 1440, 1080},
         {1680, 0}, {480, 890}, {1440, 890}, false, false, true, false},
        {"maxi 2 dual", FullHd, 2, Zoom::Maxi, false, true, {1925, 0}, N, {1920, 1080}, {1920, 1080}, {240, 0, 1440, 1080},
         {1680, 0}, {480, 890}, {1440, 890}, false, false, true, false},
        // The expert view: the three panels side by side, the video small in its frame.
        {"expert", FullHd, 0, Zoom::X1, true, false, {100, 50}, F, {1201, 771}, {1201, 771}, {320, 5, 260, 195},
         {960, 0}, {0, 580}, {960, 580}, true, true, true, true},
        {"expert maxi", FullHd, 1, Zoom::Maxi, true, true, {100, 50}, F, {1201, 771}, {1201, 771}, {320, 5, 260, 195},
         {960, 0}, {0, 580}, {960, 580}, true, true, true, true},

        // 1024 x 600: too small for the panels as designed. "x1", "adapt" and "maxi" 3 shrink the video so
        // that the quit panel fits under it between the side panels, the decoding panel beside them; the
        // client is what fits with the border and scrolls down to the instruments.
        {"small x1", Small, 0, Zoom::X1, false, false, {100, 50}, F, {988, 570}, {988, 771}, {240, 0, 507, 380},
         {747, 0}, {0, 580}, {373, 380}, true, true, true, false},
        {"small adapt", Small, 4, Zoom::Adapt, false, false, {100, 50}, F, {988, 570}, {988, 771}, {240, 0, 507, 380},
         {747, 0}, {0, 580}, {373, 380}, true, true, true, false},
        {"small maxi 3", Small, 3, Zoom::Maxi, false, false, {0, 0}, S, {988, 570}, {988, 771}, {240, 0, 507, 380},
         {747, 0}, {0, 580}, {373, 380}, true, true, true, false},
        // Full screen: the instruments sit on the screen's foot, over the video.
        {"small maxi 1", Small, 1, Zoom::Maxi, false, false, {0, 0}, N, {1024, 600}, {1024, 600}, {112, 0, 800, 600},
         {912, 0}, {40, 410}, {1000, 410}, false, false, false, false},
        {"small maxi 2", Small, 2, Zoom::Maxi, false, false, {0, 0}, N, {1024, 600}, {1024, 600}, {112, 0, 800, 600},
         {912, 0}, {32, 410}, {992, 410}, false, false, true, false},
        {"small expert", Small, 4, Zoom::Adapt, true, false, {100, 50}, F, {1020, 570}, {1201, 771}, {320, 5, 260, 195},
         {960, 0}, {0, 580}, {960, 580}, true, true, true, true},
    };
    for (const ViewCase& c : cases) {
        SCOPED_TRACE(c.what);
        const LayoutPlan plan = PlanLayout(Input(c.screen, c.mode, c.zoom, c.expert, c.dual));
        EXPECT_EQ(plan.window, c.window);
        EXPECT_EQ(plan.border, c.border);
        EXPECT_EQ(plan.client, c.client);
        EXPECT_EQ(plan.content, c.content);
        EXPECT_EQ(plan.video, c.video);
        EXPECT_EQ((Point{plan.decoding.rect.left, plan.decoding.rect.top}), c.decoding);
        EXPECT_EQ((Point{plan.instruments.rect.left, plan.instruments.rect.top}), c.instruments);
        EXPECT_EQ((Point{plan.quit.rect.left, plan.quit.rect.top}), c.quit);
        EXPECT_EQ(plan.tuner.visible, c.tuner);
        EXPECT_EQ(plan.decoding.visible, c.decodingShown);
        EXPECT_EQ(plan.quit.visible, c.decodingShown);
        EXPECT_EQ(plan.instruments.visible, c.instrumentsShown);
        EXPECT_EQ(plan.settings.visible, c.settings);
        EXPECT_EQ(plan.drawTrace, c.settings);
        // The panels keep their designed sizes, the tuner and the settings panel their places.
        EXPECT_EQ(plan.tuner.rect, (Rect{0, 0, 240, 580}));
        EXPECT_EQ(plan.settings.rect, (Rect{240, 0, 720, 580}));
        EXPECT_EQ(plan.instruments.rect.width, 960);
    }
}

// On every screen from 1024 x 600 up, with a border or without one (a window system that draws none),
// the framed views put Quit where the client shows it and the decoding panel on the screen; no panel
// overlaps another or the video; the client never leaves the screen.
TEST(ScreenLayout, QuitShowsInEveryFramedViewFrom1024x600Up)
{
    struct View {
        const char* what;
        uint8_t mode;
        Zoom zoom;
    };
    const View views[] = {{"x1", 0, Zoom::X1}, {"adapt", 4, Zoom::Adapt}, {"maxi 3", 3, Zoom::Maxi}};
    const Size screens[] = {{1024, 600}, {1024, 768}, {1280, 720}, {1280, 800}, {1280, 1024}, {1366, 768}, FullHd};
    const Size margins[] = {{4, 30}, {0, 0}};
    for (const Size screen : screens) {
        for (const Size margin : margins) {
            for (const View& view : views) {
                for (const int format : {0, 1}) {
                    SCOPED_TRACE(std::to_string(screen.width) + "x" + std::to_string(screen.height) + " border " +
                                 std::to_string(margin.height) + " " + view.what + " format " + std::to_string(format));
                    LayoutInput in = Input(screen, view.mode, view.zoom, false);
                    in.frameMargins = margin;
                    in.scrollBar = 16;
                    in.definition = DefinitionFor(format, "", "");
                    const LayoutPlan plan = PlanLayout(in);
                    EXPECT_LE(plan.client.width, screen.width - margin.width);
                    EXPECT_LE(plan.client.height, screen.height - margin.height);
                    // The client less the scroll bars it shows.
                    const int shownWidth = plan.client.width - (plan.content.height - 1 > plan.client.height ? 16 : 0);
                    const int shownHeight = plan.client.height - (plan.content.width - 1 > plan.client.width ? 16 : 0);
                    EXPECT_LE(plan.quit.rect.right(), shownWidth);
                    EXPECT_LE(plan.quit.rect.bottom(), shownHeight);
                    EXPECT_LE(plan.decoding.rect.right(), shownWidth);
                    EXPECT_LE(plan.video.right(), plan.decoding.rect.left);
                    const Rect rects[] = {plan.tuner.rect, plan.decoding.rect, plan.instruments.rect, plan.quit.rect,
                                          plan.video};
                    for (size_t i = 0; i < std::size(rects); ++i) {
                        for (size_t j = i + 1; j < std::size(rects); ++j) {
                            const Rect& a = rects[i];
                            const Rect& b = rects[j];
                            EXPECT_TRUE(a.right() <= b.left || b.right() <= a.left || a.bottom() <= b.top ||
                                        b.bottom() <= a.top)
                                << "rectangles " << i << " and " << j << " overlap";
                        }
                    }
                }
            }
        }
    }
}

TEST(ScreenLayout, SixteenNinthAndNativeDefinitions)
{
    // "16/9" at 540 lines is 960 wide: "x1" leaves the instruments centred under a wider window.
    LayoutInput in = Input(FullHd, 0, Zoom::X1, false);
    in.definition = DefinitionFor(1, "????", "????");
    LayoutPlan plan = PlanLayout(in);
    EXPECT_EQ(plan.video, (Rect{240, 20, 960, 540}));
    EXPECT_EQ(plan.decoding.rect.left, 1200);
    EXPECT_EQ(plan.instruments.rect.left, 120);
    EXPECT_EQ(plan.client, (Size{1441, 771}));

    // A native 1920 x 1080 picture in "x1" is too wide for the screen with its side panels: it shrinks.
    in.definition = DefinitionFor(2, "1920", "1080");
    plan = PlanLayout(in);
    EXPECT_EQ(plan.video.width, 1920 - 240 - 240 - 17);
    EXPECT_LE(plan.client.width, 1916);
}

TEST(ScreenLayout, DefinitionFromTheFormatAndTheNativeSize)
{
    struct Case {
        int item;
        const char* width;
        const char* height;
        Definition expected;
    };
    const Case cases[] = {
        {0, "1920", "1080", {720, 540}},  // "4/3"
        {1, "1920", "1080", {960, 540}},  // "16/9"
        {2, "1920", "1080", {1920, 1080}}, // "1/1": the native size
        {3, "320", "240", {320, 240}},     // "auto" likewise
        {3, "????", "????", {720, 540}},   // before any picture
        {2, "0", "0", {720, 540}},
        {2, "abc", "576", {720, 576}},
        {2, "-720", "-5", {720, 540}},
        {2, "70000", "576", {720, 576}},
        {2, " 720", "576 ", {720, 540}}, // blanks: not a number
        {-1, "1920", "1080", {720, 540}}, // no item: as "4/3"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.item) + " " + c.width + " x " + c.height);
        EXPECT_EQ(DefinitionFor(c.item, c.width, c.height), c.expected);
    }
}

TEST(ScreenLayout, EveryScaleStaysPositiveAndFinite)
{
    // Screens narrower than the side panels, and "maxi" rooms of nothing or less: small videos.
    struct Case {
        const char* what;
        Size screen;
        uint8_t mode;
        Zoom zoom;
    };
    const Case cases[] = {
        {"x1 on a screen narrower than the side panels", {400, 300}, 0, Zoom::X1},
        {"adapt on a screen exactly as wide as the panels and 17", {497, 300}, 4, Zoom::Adapt},
        {"maxi 3 with no width left", {484, 1080}, 3, Zoom::Maxi},
        {"maxi 3 with no height left", {1920, 200}, 3, Zoom::Maxi},
        {"maxi 1 on an empty screen", {0, 0}, 1, Zoom::Maxi},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const LayoutPlan plan = PlanLayout(Input(c.screen, c.mode, c.zoom, false));
        EXPECT_GE(plan.video.width, 0);
        EXPECT_GE(plan.video.height, 0);
        EXPECT_LE(plan.video.width, 720);
        EXPECT_LE(plan.video.height, 540);
    }
    // A frame of no width in "x1" and in the expert view.
    LayoutInput in = Input(FullHd, 0, Zoom::X1, false);
    in.panels.frame = {4, 4, 0, 0};
    EXPECT_LE(PlanLayout(in).video.width, 720);
    in.expert = true;
    const LayoutPlan expert = PlanLayout(in);
    EXPECT_EQ(expert.video.height, 0);
    EXPECT_EQ(expert.video.width, 240); // 720 / 3
}

TEST(ScreenLayout, NegativeSavedPlacesBecomeZero)
{
    LayoutInput in = Input(FullHd, 0, Zoom::X1, false);
    in.saved = {-40, -12};
    EXPECT_EQ(PlanLayout(in).window, (Point{0, 0}));
    in.expert = true;
    EXPECT_EQ(PlanLayout(in).window, (Point{0, 0}));
    // "maxi" with the dual-screen flag keeps the window's left edge, but not one left of the screens.
    in = Input(FullHd, 3, Zoom::Maxi, false, true);
    in.window = {-300, -20};
    EXPECT_EQ(PlanLayout(in).window, (Point{0, 0}));
}

// The resizes of a walk through the views, each layout starting from the client size the last one set.
TEST(ScreenLayout, ClientSizesNeverRepeatAndNeverShrinkBeforeThePanelsMove)
{
    struct View {
        uint8_t mode;
        Zoom zoom;
        bool expert;
    };
    // The clicks on the video from "x1": modes 1, 2, 3, 4, the expert view, mode 0; then 16/9 "maxi" 3.
    const View walk[] = {{0, Zoom::X1, false},   {1, Zoom::Maxi, false}, {2, Zoom::Maxi, false},
                         {3, Zoom::Maxi, false}, {4, Zoom::Adapt, false}, {4, Zoom::Adapt, true},
                         {0, Zoom::X1, false},   {0, Zoom::X1, false},   {3, Zoom::Maxi, false}};
    for (const Size screen : {FullHd, Small}) {
        Size last{1070, 730};
        int resizes = 0;
        for (const View& v : walk) {
            LayoutInput in = Input(screen, v.mode, v.zoom, v.expert);
            in.lastClient = last;
            const LayoutPlan plan = PlanLayout(in);
            bool placed = false;
            int placements = 0;
            for (const ClientStep& step : plan.steps) {
                if (step.kind == ClientStep::PlacePanels) {
                    placed = true;
                    ++placements;
                    continue;
                }
                const int before = step.kind == ClientStep::Height ? last.height : last.width;
                EXPECT_NE(step.value, before) << "an unchanged size is never set";
                if (placed)
                    EXPECT_LT(step.value, before) << "after the panels moved only shrinking is left";
                else
                    EXPECT_GT(step.value, before) << "a shrink never comes before the panels moved";
                (step.kind == ClientStep::Height ? last.height : last.width) = step.value;
                ++resizes;
            }
            EXPECT_EQ(placements, 1);
            EXPECT_EQ(last, plan.client);
        }
        EXPECT_GT(resizes, 0);
    }
    // The same view twice sets nothing.
    LayoutInput in = Input(FullHd, 0, Zoom::X1, false);
    in.lastClient = PlanLayout(in).client;
    EXPECT_EQ(PlanLayout(in).steps, (std::vector<ClientStep>{{ClientStep::PlacePanels, 0}}));
}

TEST(ScreenLayout, TheZoomRadiosModes)
{
    struct Case {
        Zoom zoom;
        uint8_t from;
        uint8_t to;
    };
    const Case cases[] = {
        {Zoom::Maxi, 0, 3}, {Zoom::Maxi, 4, 3}, {Zoom::Maxi, 1, 1}, {Zoom::Maxi, 2, 2}, {Zoom::Maxi, 3, 3},
        {Zoom::X1, 3, 0},   {Zoom::X1, 1, 0},   {Zoom::Adapt, 0, 4}, {Zoom::Adapt, 2, 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ModeForZoom(c.zoom, c.from), c.to) << int(c.zoom) << " from " << int(c.from);
}

TEST(FloatingPanels, Positions)
{
    const Rect decoding{960, 0, 240, 580};
    EXPECT_EQ(ExtraPanelPosition(decoding, 580, {220, 200}), (Point{980, 379}));
    EXPECT_EQ(MemoPanelPosition(decoding, {480, 400}), (Point{479, 71}));

    const Rect instruments{0, 580, 960, 190};
    struct Case {
        const char* what;
        Rect memo;
        Size licence;
        Point expected;
    };
    const Case cases[] = {
        {"right edges together", {479, 71, 480, 400}, {480, 400}, {479, 71}},
        {"a wider licence panel", {479, 71, 480, 400}, {600, 400}, {359, 71}},
        {"the log far left: at 0", {0, 71, 480, 400}, {600, 400}, {0, 71}},
        {"the log left of the window: at 0", {-200, 71, 480, 400}, {480, 400}, {0, 71}},
        {"never below the instruments", {479, 500, 480, 400}, {480, 400}, {479, 370}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Point at = LicensePanelPosition(c.memo, c.licence, instruments);
        EXPECT_EQ(at, c.expected);
        EXPECT_LE(at.top + c.licence.height, instruments.bottom());
        EXPECT_GE(at.left, 0);
    }
}

// The expert panel placed past the right of the panels' area (full screen) moves left into it.
TEST(FloatingPanels, InsideTheAreaAcross)
{
    struct Case {
        const char* what;
        Rect panel;
        Rect expected;
    };
    const Case cases[] = {
        {"inside: as it is", {676, 122, 600, 466}, {676, 122, 600, 466}},
        {"ending on the right edge: as it is", {679, 122, 600, 466}, {679, 122, 600, 466}},
        {"past the right edge: moved left", {920, 367, 600, 466}, {679, 367, 600, 466}},
        {"wider than the area: at its left edge", {300, 10, 1400, 466}, {0, 10, 1400, 466}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(InsideAcross(c.panel, 1279), c.expected);
    }
}

// The quit panel under the video of a small screen (here at 383, 393): a floating panel that would cover
// it ends or moves above it.
TEST(FloatingPanels, ClearOfTheQuitPanel)
{
    const Rect quit{383, 393, 240, 190};
    struct Case {
        const char* what;
        Rect panel;
        bool followsItsSize;
        Rect expected;
    };
    const Case cases[] = {
        {"clear of it: as it is", {479, 71, 480, 300}, true, {479, 71, 480, 300}},
        {"beside it: as it is", {624, 300, 200, 200}, false, {624, 300, 200, 200}},
        {"the log: shortened, its top kept", {283, 71, 480, 400}, true, {283, 71, 480, 321}},
        {"the grid: moved up whole", {241, 281, 400, 300}, false, {241, 92, 400, 300}},
        {"the expert panel: up to the client's top", {404, 143, 600, 436}, false, {404, 0, 600, 436}},
        {"too short once shortened: moved instead", {283, 300, 480, 400}, true, {283, 0, 480, 400}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ClearOfQuitPanel(c.panel, quit, c.followsItsSize, 120), c.expected);
    }
}

TEST(WindowTexts, TitleByModule)
{
    const std::string designed = DesignedTitle;
    const std::string wide = "ONDREL v0.9_9.1h - Receiver/Analyser DVB-S/S2 650 MHz to 2600 MHz - SRmini=65 kS/s - for Rendax";
    const std::string narrow = "ONDREL v0.9_9.1h - Receiver/Analyser DVB-S/S2 950 MHz to 2150 MHz - SRmini=65 kS/s - for Rendax";
    const std::string pro = "ONDREL v0.9_9.1h - Receiver/Analyser DVB-S/S2 144 MHz to 2450 MHz - SRmini=32 kS/s - for "
                            "Rendax/Rendax-Pro";
    const std::string fts4339 = "ONDREL v0.9_9.1h - Receiver/Analyser DVB-S/S2 650 MHz to 2600 MHz - SRmini=32 kS/s - "
                                "for Rendax/Rendax-Pro";
    const std::string expected[] = {designed, wide, wide, narrow, wide, pro, pro, fts4339, designed};
    for (uint8_t kind = 0; kind <= 8; ++kind)
        EXPECT_EQ(WindowTitle(kind), expected[kind]) << int(kind);
    EXPECT_EQ(designed, "Ondrel-  R\xC3\xA9" "cepteur / Analyseur DVB-S/S2 - Version 0.9.9.1g pour Rendax ou Rendax-Pro");
}

TEST(WindowTexts, CaptionsInTheirOrderWithTheTitleAmongThem)
{
    const auto rows = EnglishCaptions();
    std::vector<std::string> names;
    for (const CaptionRow& row : rows)
        names.emplace_back(row.name);
    ASSERT_EQ(names.size(), 46u);
    EXPECT_EQ(names.front(), "StaticText37");
    EXPECT_EQ(names[25], "ChoixImage");
    EXPECT_EQ(names[26], "") << "the title comes after the picture choice";
    EXPECT_EQ(names[27], "RgIQImbComp");
    EXPECT_EQ(names.back(), "Label14");
    // Each control is named once ("Deviation:" and "compensation speed" go on two controls each).
    const std::set<std::string> distinct(names.begin(), names.end());
    EXPECT_EQ(distinct.size(), names.size());
    for (const CaptionRow& row : rows) {
        if (*row.name) {
            EXPECT_NE(row.text, nullptr) << row.name;
        }
    }
    EXPECT_NE(std::string(LicenceText).find("ondrel"), std::string::npos);
}

} // namespace
} // namespace ondrel::testing
