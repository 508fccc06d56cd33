#pragma once
// How the receiver window is laid out (SetAffichage), as values: the panels' designed sizes, the screen,
// the display mode, the zoom and the expert view in; the window's position and border, the client-size
// steps, every panel's rectangle and visibility and the video panel's rectangle out. Pure functions; the
// window applies the plan (app/layout/layout_applier.h).
//
// The views:
//  - expert view: tuner panel | settings panel (the video small, in its frame) | decoding panel, with the
//    instruments and the quit panel below;
//  - "x1" (mode 0): the video at one picture pixel per screen pixel for a 412-pixel frame, between the
//    tuner and the decoding panel;
//  - "adapt" (mode 4): the video as wide as the room between the side panels over the instruments;
//  - "maxi" mode 3: sizeable window at the screen's top left, the video as large as the screen allows
//    beside and above the panels; modes 1 and 2: no border, the whole screen, the video centred, without
//    panels (1) or with the instruments over the video's foot (2).
//  - a screen too small for the panels as designed ("x1", "adapt" and "maxi" mode 3): the window takes what
//    the screen has; the video shrinks so that the quit panel fits under it, between the side panels, and
//    the decoding panel sits beside it; the instruments stay below and the client scrolls to them. Quit
//    shows in every view with a border; the full-screen views reach it by a click on the video or Esc.
#include <cstdint>
#include <string_view>
#include <vector>

namespace ondrel::app::layout {

struct Size {
    int width = 0;
    int height = 0;
    bool operator==(const Size&) const = default;
};

struct Point {
    int left = 0;
    int top = 0;
    bool operator==(const Point&) const = default;
};

struct Rect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    int right() const { return left + width; }
    int bottom() const { return top + height; }
    bool operator==(const Rect&) const = default;
};

// The zoom radio RgAffichage, by item.
enum class Zoom : int { Adapt = 0, X1 = 1, Maxi = 2 };

// The window's border: the designed fixed one, none (full screen), or sizeable ("maxi" mode 3).
enum class Border { Fixed, None, Sizeable };

// The RgFormat items.
enum class Format : int { Ratio4x3 = 0, Ratio16x9 = 1, Native = 2, Auto = 3 };

struct Definition {
    uint16_t width = 720;
    uint16_t height = 540;
    bool operator==(const Definition&) const = default;
};

// getHVdefinition: 540 lines; "4/3" 720 and "16/9" 960 wide; "1/1" and "auto" the native size the refresh
// tick put in largeurTxt and hauteurTxt, 720 x 540 for a text that is not a number from 1 to 65535
// ("????" before any picture, "0"). An item outside the four ("none") counts as "4/3".
Definition DefinitionFor(int formatItem, std::string_view widthText, std::string_view heightText);

// The panels as designed: their sizes (positions the layout sets), the tuner panel's left, the settings
// panel's place and the video frame on the settings panel (its left and top relative to that panel).
struct DesignedPanels {
    Size tuner;        // PanelCommandesTuner, at (tunerLeft, 0)
    Size settings;     // PanelReglages
    Size decoding;     // PanelDecodage, at top 0
    Size instruments;  // PanelInstruments
    Size quit;         // PanelQuit
    int tunerLeft = 0;
    Point settingsAt;  // PanelReglages' place
    Rect frame;        // CadreEcran, on PanelReglages
};

struct LayoutInput {
    DesignedPanels panels;
    Size screen;            // the window's screen
    Size available;         // what of it a bordered window may take (the desktop's panels left out; 0 x 0:
                            // the whole screen)
    Size frameMargins;      // window size less client size with a border (0 x 0 where unknown)
    int scrollBar = 0;      // the width of a scroll bar, taken when the panels must scroll
    Point window;           // where the window is now
    Point saved;            // SavedWindowLeft / SavedWindowTop
    Size lastClient;        // LastClientWidth / LastClientHeight
    uint8_t displayMode = 0;
    Zoom zoom = Zoom::X1;
    bool expert = false;
    bool dualScreen = false;
    Definition definition;
};

// One step of the window's client-size change, in order: a size is set, or the panels are placed.
struct ClientStep {
    enum Kind { Height, Width, PlacePanels } kind = PlacePanels;
    int value = 0;
    bool operator==(const ClientStep&) const = default;
};

struct PanelPlace {
    Rect rect;
    bool visible = true;
    bool operator==(const PanelPlace&) const = default;
};

struct LayoutPlan {
    Point window;                 // where the window goes
    Border border = Border::Fixed;
    std::vector<ClientStep> steps; // grow, place, shrink
    Size client;                  // the new LastClientWidth / LastClientHeight
    // The panels' area, its last row and column a spare pixel: the client shows it whole or, where the
    // screen is too small for it, scrolls over it (the client then takes room for the scroll bars as the
    // screen allows).
    Size content;
    PanelPlace tuner, settings, decoding, instruments, quit;
    Rect video;                   // pnlVideo
    // The settings panel shows after the layout: the carrier-offset trace is drawn again.
    bool drawTrace = false;
};

LayoutPlan PlanLayout(const LayoutInput& in);

// BtnAffichageChange's rule: the display mode a zoom sets from `mode`: "adapt" 4, "x1" 0, "maxi" 3 from
// modes 0 and 4 (the full-screen modes 1 and 2 stay).
uint8_t ModeForZoom(Zoom zoom, uint8_t mode);

} // namespace ondrel::app::layout
