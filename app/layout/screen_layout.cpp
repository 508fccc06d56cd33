#include "app/layout/screen_layout.h"

#include "app/config/config_conversions.h"
#include "frontend/frequency_plan.h"

#include <algorithm>

namespace ondrel::app::layout {

namespace {

constexpr int DesignedHeight = 540; // the lines every definition but the native one is scaled from

// A native size from its text: 1 to 65535, else `fallback`.
uint16_t NativeDimension(std::string_view text, uint16_t fallback)
{
    const std::optional<int32_t> value = ParseInteger(text);
    if (!value || *value < 1 || *value > 0xFFFF)
        return fallback;
    return static_cast<uint16_t>(*value);
}

// Every scale divides by a room in pixels; a room of nothing or less (a screen narrower than the side
// panels, a frame of no width) counts as one pixel, so the video comes out small, never negative or
// infinite.
double Room(int pixels) { return static_cast<double>(std::max(pixels, 1)); }

int Rounded(double value) { return static_cast<int>(frontend::RoundToEven(value)); }

// The client sizes are set so that the window never shrinks before its panels have moved and never
// sets a size it already has.
std::vector<ClientStep> ClientSteps(Size last, Size next)
{
    std::vector<ClientStep> steps;
    if (next.height > last.height)
        steps.push_back({ClientStep::Height, next.height});
    if (next.width > last.width)
        steps.push_back({ClientStep::Width, next.width});
    steps.push_back({ClientStep::PlacePanels, 0});
    if (next.height < last.height)
        steps.push_back({ClientStep::Height, next.height});
    if (next.width < last.width)
        steps.push_back({ClientStep::Width, next.width});
    return steps;
}

// The client for the panels' area: all of it where the screen has the room, else what the screen has, with
// room for a scroll bar across the side that scrolls when the screen allows it. The area's last row and
// column are a spare pixel: an area only that much too large does not scroll.
Size FittedClient(Size content, Size room, int scrollBar)
{
    bool down = content.height - 1 > room.height;
    bool across = content.width + (down ? scrollBar : 0) - 1 > room.width;
    if (across && !down)
        down = content.height + scrollBar - 1 > room.height;
    return {std::min(content.width + (down ? scrollBar : 0), room.width),
            std::min(content.height + (across ? scrollBar : 0), room.height)};
}

} // namespace

Definition DefinitionFor(int formatItem, std::string_view widthText, std::string_view heightText)
{
    switch (static_cast<Format>(formatItem)) {
    case Format::Native:
    case Format::Auto:
        return {NativeDimension(widthText, 720), NativeDimension(heightText, DesignedHeight)};
    case Format::Ratio16x9:
        return {static_cast<uint16_t>((16 * DesignedHeight + 1) / 9), DesignedHeight};
    case Format::Ratio4x3:
    default:
        return {static_cast<uint16_t>((4 * DesignedHeight + 1) / 3), DesignedHeight};
    }
}

uint8_t ModeForZoom(Zoom zoom, uint8_t mode)
{
    switch (zoom) {
    case Zoom::Adapt: return 4;
    case Zoom::X1: return 0;
    case Zoom::Maxi: return mode == 0 || mode == 4 ? uint8_t{3} : mode;
    }
    return mode;
}

LayoutPlan PlanLayout(const LayoutInput& in)
{
    const DesignedPanels& p = in.panels;
    const double dw = std::max<int>(in.definition.width, 1);
    const double dh = std::max<int>(in.definition.height, 1);
    // The largest client that fits on the screen with a border, beside the desktop's panels.
    const Size area = in.available.width > 0 && in.available.height > 0 ? in.available : in.screen;
    const Size room{area.width - in.frameMargins.width, area.height - in.frameMargins.height};
    const Point saved{std::max(in.saved.left, 0), std::max(in.saved.top, 0)};

    LayoutPlan plan;
    plan.window = in.window;
    if (plan.window.top < 0)
        plan.window.top = 0;
    plan.tuner = {{p.tunerLeft, 0, p.tuner.width, p.tuner.height}, true};
    plan.settings = {{p.settingsAt.left, p.settingsAt.top, p.settings.width, p.settings.height}, false};
    plan.decoding = {{0, 0, p.decoding.width, p.decoding.height}, true};
    plan.instruments = {{0, 0, p.instruments.width, p.instruments.height}, true};
    plan.quit = {{0, 0, p.quit.width, p.quit.height}, true};

    if (in.expert) {
        plan.window = saved;
        plan.border = Border::Fixed;
        const Size content{p.tuner.width + p.settings.width + p.decoding.width + 1,
                           p.decoding.height + p.instruments.height + 1};
        const Size needed = FittedClient(content, room, in.scrollBar);
        plan.settings.visible = true;
        plan.decoding.rect.left = p.settingsAt.left + p.settings.width;
        plan.instruments.rect.left = 0;
        plan.instruments.rect.top = p.decoding.height;
        plan.quit.rect.left = p.instruments.width;
        plan.quit.rect.top = p.decoding.height;
        plan.steps = ClientSteps(in.lastClient, needed);
        plan.client = needed;
        plan.content = content;
        // The video in its frame on the settings panel.
        Rect& v = plan.video;
        v.height = std::max(p.frame.height - 5, 0);
        v.top = p.settingsAt.top + p.frame.top + 1;
        const double r = v.height > 0 ? dh / v.height : 3.0;
        v.width = Rounded(dw / r);
        v.left = p.settingsAt.left + p.frame.left + (p.frame.width - v.width) / 2;
        plan.drawTrace = true;
        return plan;
    }

    const uint8_t mode = in.displayMode;
    const bool fullScreen = mode == 1 || mode == 2;
    double c = 1.0;
    if (in.zoom == Zoom::Maxi) {
        plan.window.top = 0;
        if (!in.dualScreen)
            plan.window.left = 0;
        int sw = in.screen.width;
        int sh = in.screen.height;
        if (mode == 3) {
            plan.border = Border::Sizeable;
            sh = room.height - p.instruments.height;
            sw = room.width - p.tuner.width - p.decoding.width;
        } else {
            plan.border = Border::None;
            if (mode == 1 || mode == 2) {
                plan.tuner.visible = plan.decoding.visible = plan.quit.visible = false;
                plan.instruments.visible = mode == 2;
            }
        }
        c = std::max(dw / Room(sw), dh / Room(sh));
    } else {
        plan.window = saved;
        plan.border = Border::Fixed;
        if (in.zoom == Zoom::X1)
            c = 412.0 / Room(p.frame.width);
        else
            c = dw / Room(p.instruments.width - p.tuner.width - 8);
        // A screen narrower than the side panels and the video: the video shrinks so that the window fits.
        if (in.screen.width < p.tuner.width + in.definition.width + p.decoding.width + 17)
            c = dw / Room(in.screen.width - p.tuner.width - p.decoding.width - 17);
    }

    // The video.
    Rect& v = plan.video;
    const auto sizeVideo = [&](double scale) {
        v.height = Rounded(dh / scale);
        v.width = Rounded(dw / scale);
    };
    sizeVideo(c);
    v.top = v.height < p.decoding.height && (mode == 0 || mode == 4) ? (p.decoding.height - v.height) / 2 : 0;
    if (fullScreen) {
        v.left = (in.screen.width - v.width) / 2;
    } else {
        const int a = p.instruments.width + p.quit.width - p.tuner.width - p.decoding.width - 2;
        v.left = p.tunerLeft + p.tuner.width + (v.width < a ? (a - v.width) / 2 : 0);
    }

    // The instruments below the video (over its foot in full screen), the quit panel beside them and the
    // decoding panel beside the video.
    int t = fullScreen ? in.screen.height - p.instruments.height : std::max(v.top + v.height, p.decoding.height);
    const int s = p.instruments.width + p.quit.width;
    const int l = p.tuner.width + v.width + p.decoding.width;
    int il = 0, ql = p.instruments.width, dl = ql, qt = t;
    if (l > s) {
        il = mode == 2 && v.width < in.screen.width ? v.left + (v.width - p.instruments.width) / 2 : (l - s) / 2;
        ql = il + p.instruments.width;
        dl = v.left + v.width;
    }
    Size content = fullScreen ? in.screen : Size{dl + p.decoding.width + 1, t + p.instruments.height + 1};

    // A screen too small for that: the quit panel under the video between the side panels, the decoding
    // panel beside them, the instruments below (the client scrolls down to them, so a scroll bar takes its
    // width); the video shrinks as far as the quit panel and the scroll bar need.
    if (!fullScreen && (content.width - 1 > room.width || content.height - 1 > room.height)) {
        c = std::max({c, dh / Room(room.height - p.quit.height),
                      dw / Room(room.width - in.scrollBar - p.tuner.width - p.decoding.width - 1)});
        sizeVideo(c);
        v.top = 0;
        v.left = p.tunerLeft + p.tuner.width;
        ql = v.left + std::max(v.width - p.quit.width, 0) / 2;
        qt = v.height;
        dl = std::max(v.left + v.width, ql + p.quit.width);
        t = std::max(qt + p.quit.height, p.decoding.height);
        il = 0;
        content = {std::max(dl + p.decoding.width, p.instruments.width) + 1, t + p.instruments.height + 1};
    }

    const Size client = fullScreen ? in.screen : FittedClient(content, room, in.scrollBar);
    if (plan.window.left < 0)
        plan.window.left = 0;
    plan.decoding.rect.left = dl;
    plan.instruments.rect.left = il;
    plan.instruments.rect.top = t;
    plan.quit.rect.left = ql;
    plan.quit.rect.top = qt;
    plan.steps = ClientSteps(in.lastClient, client);
    plan.client = client;
    plan.content = content;
    return plan;
}

} // namespace ondrel::app::layout
