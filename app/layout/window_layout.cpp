/*
 * Makes the quit panel's controls and keeps the window's arrangement in step with them. Clicks and
 * keys change the display mode, the zoom item or the expert switch; they and a newly known window
 * frame lead to SetAffichage, which gathers the settings into a LayoutInput, lets PlanLayout
 * compute the plan and has the applier carry it out. The log and licence are then placed from the
 * new panel positions. The display mode and last client size live in ReceiverState, the zoom and
 * expert view in their controls, so a handler stores its change before it asks for a layout.
 */
#include "app/layout/window_layout.h"

#include "widgets/segment_display.h"

#include "app/layout/floating_panels.h"
#include "app/layout/window_texts.h"
#include "widgets/video_panel_widget.h"

#include "frontend/tuning_view.h"
#include "widgets/check_box.h"
#include "widgets/color.h"
#include "widgets/drawn_control.h"
#include "widgets/image_switch.h"
#include "widgets/radio_group.h"
#include "widgets/segment_display.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>

#include <algorithm>

namespace ondrel::app::layout {

namespace {

using frontend::Ask;
using frontend::Run;

Rect RectOf(const QWidget* w) { return {w->x(), w->y(), w->width(), w->height()}; }
Size SizeOf(const QWidget* w) { return {w->width(), w->height()}; }

// A colour as the decimal of its 0x00BBGGRR value.
QString ColourNumber(const QColor& colour)
{
    // Red is the low byte: red 255, green 128, blue 0 gives 255 + 128 * 256 = 33023.
    const int value = colour.red() | (colour.green() << 8) | (colour.blue() << 16);
    return QString::number(value);
}

// The caption of any kind of control: a label's or a button's text, a group's title, a drawn control's
// caption.
void SetControlCaption(QWidget* control, const QString& text)
{
    if (auto* label = qobject_cast<QLabel*>(control))
        label->setText(text);
    else if (auto* button = qobject_cast<QAbstractButton*>(control))
        button->setText(text);
    else if (auto* group = qobject_cast<QGroupBox*>(control))
        group->setTitle(text);
    else if (auto* drawn = qobject_cast<widgets::DrawnControl*>(control))
        drawn->SetCaption(text);
}

void ShowOnTop(QWidget* panel)
{
    panel->show();
    panel->raise();
}

// The object name is the key by which the placement table and the caption rows find a control, so
// it must match theirs.
template <typename W>
W* Named(W* w, const char* name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

} // namespace

WindowLayout::WindowLayout(receiver::ReceiverState& state, WindowPanels panels, WindowLayoutControls controls,
                           WindowLayoutView view)
    : state_(state), panels_(panels), c_(controls), view_(std::move(view)),
      applier_(LayoutWidgets{panels.window, panels.tuner, panels.settings, panels.decoding, panels.instruments,
                             panels.quit, panels.frame, panels.video})
{
    // The zoom, the log, the licence and the transponder grid on the quit panel (placed by the window's
    // placement table).
    RgAffichage = Named(new widgets::RadioGroup(panels_.quit), "RgAffichage");
    RgAffichage->SetCaption(QStringLiteral("Zoom"));
    RgAffichage->SetColumns(3);
    RgAffichage->SetItems({QStringLiteral("adapt"), QStringLiteral("x1"), QStringLiteral("maxi")});
    RgAffichage->SetItemIndex(static_cast<int>(Zoom::X1));
    // Hooked after the first item is set: a change of item runs the handler, and a layout at this
    // point would use KaffichageTxt and couleurTxt before they exist.
    RgAffichage->OnClick = [this](QWidget*) { BtnAffichageChange(); };

    CheckInfo = Named(new widgets::TzcCheckBox(panels_.quit), "CheckInfo");
    CheckInfo->SetCaption(QStringLiteral("info"));
    CheckInfo->SetFrameStyle(widgets::zcbtNormal);
    CheckInfo->SetColor(widgets::clAqua);
    CheckInfo->OnClick = [this](QWidget*) { VoirInfos(); };
    SeeLicenseBtn = Named(new QPushButton(QStringLiteral("License"), panels_.quit), "SeeLicenseBtn");
    connect(SeeLicenseBtn, &QPushButton::clicked, this, [this] { SeeLicenseBtnClick(); });
    Oscar100Btn = Named(new QPushButton(QStringLiteral("Oscar 100"), panels_.quit), "Oscar100Btn");
    connect(Oscar100Btn, &QPushButton::clicked, this, [this] { Oscar100BtnClick(); });

    LicenceTxt = Named(new QPlainTextEdit(QString::fromUtf8(LicenceText), panels_.licence), "LicenceTxt");
    LicenceTxt->setReadOnly(true);
    Button2 = Named(new QPushButton(QStringLiteral("Close"), panels_.licence), "Button2");
    connect(Button2, &QPushButton::clicked, this, [this] { SeeLicenseBtnClick(); });

    ILSegmentCALL = Named(new widgets::SegmentDisplay(panels_.quit), "ILSegmentCALL");
    ShowCallSign(std::string());

    KaffichageTxt = Named(new QLabel(QStringLiteral("0"), panels_.debug), "KaffichageTxt");
    couleurTxt = Named(new QLabel(panels_.debug), "couleurTxt");

    // The other areas' controls that drive the layout.
    connect(panels_.video, &VideoPanelWidget::clicked, this, [this] { ChangeFormatAffichage(); });
    connect(c_.ExpertOnOff, &widgets::ImageSwitch::clicked, this, [this] { ExpertOnOffClick(); });
    c_.RgFormat->OnClick = [this](QWidget*) { PresetAffichage(); };

    filter_ = std::make_unique<WindowEventFilter>(panels_.window);
    filter_->titleBarPressed = [this] { pause_.TitleBarPressed(); };
    filter_->framed = [this] { FrameKnown(); };
    filter_->inputEvent = [this] { pause_.InputEvent(); };
    filter_->keyDown = [this](int key, Qt::KeyboardModifiers modifiers) {
        FormKeyDown(key, modifiers);
        if (key == Qt::Key_Escape)
            FormKeyPress(27);
    };
}

WindowLayout::~WindowLayout()
{
    // The filter goes first, since its hooks call into this object. RgFormat was handed in from
    // outside and must not keep a handler that points here.
    filter_.reset();
    if (c_.RgFormat)
        c_.RgFormat->OnClick = nullptr;
}

// The switch's Tag is where the expert view is recorded: 1 is on, other values are off.
bool WindowLayout::Expert() const { return c_.ExpertOnOff->Tag() == 1; }

void WindowLayout::SetExpert(bool on) { c_.ExpertOnOff->SetTag(on ? 1 : 0); }

void WindowLayout::getHVdefinition()
{
    const Definition d = DefinitionFor(c_.RgFormat->ItemIndex(), c_.largeurTxt->text().toStdString(),
                                       c_.hauteurTxt->text().toStdString());
    state_.DefinitionWidth = d.width;
    state_.DefinitionHeight = d.height;
}

// Runs on the window's moves and resizes, also those that applying a plan causes; laying_ keeps
// these from starting a layout inside a layout. Equal margins mean the frame is the one the last
// layout counted on, so a mere drag lays out nothing. A first layout made with margins of 0 x 0 is
// redone when the real ones arrive.
void WindowLayout::FrameKnown()
{
    // The window system puts its frame around the window once it shows (some only a while after): a
    // layout made before that took no frame, and may not fit the screen with it.
    if (laying_ || applier_.FrameMargins() == layoutMargins_)
        return;
    SetAffichage();
}

void WindowLayout::SetAffichage()
{
    // Done clears this on every way out, an exception included; left set, it would make FrameKnown
    // ignore later frames.
    laying_ = true;
    struct Done {
        bool& laying;
        ~Done() { laying = false; }
    } done{laying_};
    ++state_.LayoutPassCount;
    KaffichageTxt->setText(QString::number(state_.LayoutPassCount));
    getHVdefinition();

    LayoutInput in;
    in.panels = applier_.Panels();
    in.screen = applier_.Screen();
    in.available = applier_.AvailableScreen();
    in.frameMargins = applier_.FrameMargins();
    layoutMargins_ = in.frameMargins;
    in.scrollBar = applier_.ScrollBar();
    in.window = applier_.WindowPosition();
    in.saved = {state_.SavedWindowLeft, state_.SavedWindowTop};
    // The last size decides the order of the steps: from 1000 to 1200 wide the client grows before
    // the panels are placed, from 1200 to 1000 it shrinks after.
    in.lastClient = {state_.LastClientWidth, state_.LastClientHeight};
    in.displayMode = state_.DisplayMode;
    // No item chosen, or one outside the three, counts as x1.
    const int zoom = RgAffichage->ItemIndex();
    in.zoom = zoom == static_cast<int>(Zoom::Adapt) || zoom == static_cast<int>(Zoom::Maxi) ? static_cast<Zoom>(zoom)
                                                                                          : Zoom::X1;
    in.expert = Expert();
    in.dualScreen = state_.DualScreen;
    in.definition = {state_.DefinitionWidth, state_.DefinitionHeight};

    const LayoutPlan plan = PlanLayout(in);
    applier_.Apply(plan);
    // The movable panels on the fixed ones back to their places (the video and the floating panels go to
    // theirs with the plan and below).
    if (panels_.constellation && constellationAt_.isValid())
        panels_.constellation->setGeometry(constellationAt_);
    if (panels_.trace && traceAt_.isValid())
        panels_.trace->setGeometry(traceAt_);
    state_.LastClientWidth = plan.client.width;
    state_.LastClientHeight = plan.client.height;
    // isVisible is false also while the window itself is not shown, so a layout made before that
    // draws no trace here.
    if (plan.drawTrace && panels_.settings->isVisible())
        Run(view_.dessineTraceDerot);
    // Must come after the plan is applied: it reads the new rectangles of the decoding and
    // instruments panels.
    FollowLayout();
    FinishLayout();
}

// To be called while both panels stand where they were designed, as each later layout puts them
// back there. Until then the rectangles are invalid and SetAffichage leaves the panels alone.
void WindowLayout::KeepDesignedPlaces()
{
    if (panels_.constellation)
        constellationAt_ = panels_.constellation->geometry();
    if (panels_.trace)
        traceAt_ = panels_.trace->geometry();
}

QRect WindowLayout::QuitPanelRect() const
{
    // isHidden tells whether the panel itself was hidden, not whether the window shows. A null
    // rectangle stands for a hidden panel.
    return panels_.quit->isHidden() ? QRect() : panels_.quit->geometry();
}

// followsItsSize is true from the callers that apply the returned width and height (log, licence),
// false from those that only move their panel.
Rect WindowLayout::ClearOfQuit(Rect panel, bool followsItsSize) const
{
    const QRect quit = QuitPanelRect();
    if (quit.isNull())
        return panel;
    constexpr int Shortest = 120; // a log or licence shorter than this moves up instead
    return ClearOfQuitPanel(panel, {quit.x(), quit.y(), quit.width(), quit.height()}, followsItsSize, Shortest);
}

void WindowLayout::ShowFloating(QWidget* panel)
{
    ShowOnTop(panel);
    // The quit panel's switches stay within reach whatever floats over the client.
    if (!panels_.quit->isHidden())
        panels_.quit->raise();
}

void WindowLayout::PlaceLog()
{
    QWidget* memo = panels_.memo;
    // Read once: a later pass may have shortened the log to clear the quit panel, and measuring it
    // again would make that size permanent.
    if (!memoSize_.isValid())
        memoSize_ = memo->size(); // as designed: the first placing
    const Point at = MemoPanelPosition(RectOf(panels_.decoding), {memoSize_.width(), memoSize_.height()});
    const Rect r = ClearOfQuit({at.left, at.top, memoSize_.width(), memoSize_.height()}, true);
    memo->setGeometry(r.left, r.top, r.width, r.height);
}

void WindowLayout::PlaceLicence()
{
    QWidget* licence = panels_.licence;
    if (!licenceSize_.isValid())
        licenceSize_ = licence->size();
    const Size designed{licenceSize_.width(), licenceSize_.height()};
    const Point at = LicensePanelPosition(RectOf(panels_.memo), designed, RectOf(panels_.instruments));
    const Rect r = ClearOfQuit({at.left, at.top, designed.width, designed.height}, true);
    licence->setGeometry(r.left, r.top, r.width, r.height);
    // The text takes what the panel has above its "Close" button, which keeps to the panel's foot.
    constexpr int Margin = 4, ButtonRoom = 36;
    // In a panel of 300 x 200 the text is 292 x 160 at (4, 4), ending at 164, and the button
    // stands at 168. A panel too low for both gives a text of no height, not a negative one.
    LicenceTxt->setGeometry(Margin, Margin, r.width - 2 * Margin, std::max(r.height - Margin - ButtonRoom, 0));
    Button2->move(Button2->x(), std::max(r.height - ButtonRoom + Margin, 0));
}

void WindowLayout::FollowLayout()
{
    // The log and the licence follow the decoding panel through the views, and show only while the quit
    // panel (with "Info" and "License", which close them) shows.
    const bool quitShown = !panels_.quit->isHidden();
    // An open licence takes precedence over the log. Hiding leaves licenceOpen_ and the check box
    // as they are, so the panel returns with the next layout that shows the quit panel.
    if (licenceOpen_) {
        PlaceLicence();
        if (quitShown)
            ShowFloating(panels_.licence);
        else
            panels_.licence->hide();
    } else if (CheckInfo->Checked()) {
        PlaceLog();
        if (quitShown)
            ShowFloating(panels_.memo);
        else
            panels_.memo->hide();
    }
}

void WindowLayout::FinishLayout()
{
    couleurTxt->setText(ColourNumber(panels_.video->ColourAt(3, 3)));
    if (Ask(view_.graphBuilt, false))
        Run(view_.ResizeVideo);
    const int item = c_.RgFormat->ItemIndex();
    // "auto" leaves the detected format in the state as it was; a fixed item is stored there as if
    // detected. With no item chosen, neither the text nor the state changes.
    if (item == static_cast<int>(Format::Auto)) {
        c_.FormatTxt->setText(QStringLiteral("?"));
    } else if (item >= 0 && item < c_.RgFormat->Count()) {
        const QString text = c_.RgFormat->Items().at(item);
        c_.FormatTxt->setText(text);
        state_.DetectedFormatText = text.toStdString();
        state_.DetectedFormatIndex = static_cast<uint32_t>(item);
    }
}

void WindowLayout::ShowCallSign(const std::string& callSign)
{
    // Cells of 26 x 40 pixels, centred between the log and licence buttons and "Quit" (at most the eight
    // characters the configuration keeps fit the panel).
    constexpr int CellWidth = 26, Height = 40, Top = 84;
    const QString text = QString::fromStdString(callSign);
    // Six characters on a panel 300 wide take 6 * 26 = 156 pixels from left 72; twelve would need
    // 312 and are held to 292. An empty call sign still gets one column, though the display is
    // hidden.
    const int columns = std::max<int>(static_cast<int>(text.size()), 1);
    const int width = std::min(columns * CellWidth, panels_.quit->width() - 8);
    ILSegmentCALL->SetColumns(columns);
    ILSegmentCALL->SetText(text);
    ILSegmentCALL->setGeometry((panels_.quit->width() - width) / 2, Top, width, Height);
    ILSegmentCALL->setVisible(!callSign.empty());
}

// Steps through the views, one for each click on the video or Esc: from x1 (mode 0) through the
// maxi modes 1, 2 and 3 to adapt (mode 4), then the expert view, then x1 again.
void WindowLayout::ChangeFormatAffichage()
{
    if (Expert()) {
        SetExpert(false);
        state_.DisplayMode = 0;
        RgAffichage->SetItemIndex(static_cast<int>(Zoom::X1)); // its handler lays out when it moves
        SetAffichage();
        return;
    }
    if (RgAffichage->ItemIndex() == static_cast<int>(Zoom::Adapt)) {
        SetExpert(true);
        SetAffichage();
        Run(view_.dessineTraceDerot);
        return;
    }
    const int mode = state_.DisplayMode + 1;
    if (mode > 4) {
        state_.DisplayMode = 0;
        RgAffichage->SetItemIndex(static_cast<int>(Zoom::X1));
    } else {
        // Stored before the radio moves, because its handler passes the mode through ModeForZoom:
        // 1 to 3 stay under maxi, but a 0 still standing there would become 3 and lay out that
        // view first.
        state_.DisplayMode = static_cast<uint8_t>(mode);
        RgAffichage->SetItemIndex(static_cast<int>(mode <= 3 ? Zoom::Maxi : Zoom::Adapt));
    }
    // Needed although the radio's handler lays out too: between modes 1, 2 and 3 the item stays on
    // maxi and the handler does not run.
    SetAffichage();
}

// Does not leave the expert view: there the new mode is only stored, since PlanLayout returns the
// expert arrangement before it looks at the zoom.
void WindowLayout::BtnAffichageChange()
{
    const int item = RgAffichage->ItemIndex();
    if (item < 0)
        return;
    state_.DisplayMode = ModeForZoom(static_cast<Zoom>(item), state_.DisplayMode);
    SetAffichage();
}

void WindowLayout::PresetAffichage()
{
    // "auto": the refresh tick finds the aspect of the next picture and sets the item, which lays out.
    if (c_.RgFormat->ItemIndex() == static_cast<int>(Format::Auto))
        c_.FormatTxt->setText(QStringLiteral("?"));
    else
        SetAffichage();
}

// Zoom and mode are left untouched, so switching off returns to the view they describe, whereas
// ChangeFormatAffichage leaves the expert view for x1.
void WindowLayout::ExpertOnOffClick()
{
    SetExpert(!Expert());
    SetAffichage();
    Run(view_.dessineTraceDerot);
}

void WindowLayout::VoirInfos()
{
    QWidget* memo = panels_.memo;
    if (CheckInfo->Checked()) {
        PlaceLog();
        ShowFloating(memo);
        return;
    }
    memo->hide();
    panels_.licence->hide();
    // Goes with the hiding: still set, it would make the next layout show the licence again.
    licenceOpen_ = false;
    if (!Expert()) {
        Run(view_.resetTraceCounter);
        Run(view_.dessineTraceDerot);
    }
}

// Serves both "License" and "Close": licenceOpen_ decides whether the click opens or closes.
void WindowLayout::SeeLicenseBtnClick()
{
    QWidget* licence = panels_.licence;
    QWidget* memo = panels_.memo;
    if (licenceOpen_) {
        licence->hide();
        licenceOpen_ = false;
        if (CheckInfo->Checked()) {
            // Placed afresh, because layouts made while the licence was open moved only the
            // licence.
            PlaceLog();
            ShowFloating(memo);
        }
        return;
    }
    licenceOpen_ = true;
    PlaceLicence();
    // CheckInfo stays checked while the log is hidden, which tells the closing click to bring the
    // log back.
    memo->hide();
    ShowFloating(licence);
}

void WindowLayout::Oscar100BtnClick()
{
    QWidget* oscar = panels_.oscar;
    if (oscar->isHidden()) {
        const Rect r = ClearOfQuit(RectOf(oscar), false);
        oscar->move(r.left, r.top);
        ShowFloating(oscar);
    } else {
        oscar->hide();
    }
}

void WindowLayout::FormKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    if (!(modifiers & Qt::ControlModifier))
        return;
    if (key == Qt::Key_A) {
        QWidget* extra = panels_.extra;
        // Worked out at each press, so the panel opens by the decoding panel's present place,
        // whichever view is on.
        const Point at = ExtraPanelPosition(RectOf(panels_.decoding), panels_.instruments->y(), SizeOf(extra));
        // Inside the panels' area: in full screen the decoding panel lies past the screen's right edge.
        const Rect inside = InsideAcross({at.left, at.top, extra->width(), extra->height()}, extra->parentWidget()->width());
        const Rect r = ClearOfQuit(inside, false);
        extra->move(r.left, r.top);
        if (extra->isHidden())
            ShowFloating(extra);
        else
            extra->hide();
    } else if (key == Qt::Key_Q) {
        Oscar100BtnClick();
    }
}

void WindowLayout::FormKeyPress(int key)
{
    if (key == 27)
        ChangeFormatAffichage();
}

// The row with an empty name stands for the window title, which is built from nimKind and not from
// the row's text. A name without a control is passed over, so this has to run after the controls
// are made; one made later keeps its own caption.
void WindowLayout::LangueChangeGB(uint8_t nimKind)
{
    for (const CaptionRow& row : EnglishCaptions()) {
        if (!*row.name) {
            panels_.window->setWindowTitle(QString::fromStdString(WindowTitle(nimKind)));
            continue;
        }
        if (QWidget* control = panels_.window->findChild<QWidget*>(QString::fromLatin1(row.name)))
            SetControlCaption(control, QString::fromUtf8(row.text));
    }
}

} // namespace ondrel::app::layout
