// Every view of the receiver window and every panel it floats, on the screen the test runs on (the suite
// runs on a 1280 x 1024 and on a 1024 x 600 screen): the window on the screen, Quit where the client shows
// it in every view with a border, the controls inside their panels without overlaps or cut captions,
// every panel opaque, and the controls each floating panel covers in each view.
#include "app/areas.h"
#include "app/layout/window_layout.h"
#include "support/qt_environment.h"
#include "support/tidy_check.h"
#include "widgets/video_panel_widget.h"

#include "app/layout/screen_layout.h"
#include "app/sim_board_window.h"
#include "hardware/clock.h"
#include "widgets/image_switch.h"
#include "widgets/radio_group.h"
#include "widgets/segment_display.h"

#include <QAbstractTextDocumentLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

namespace ondrel::testing {
namespace {

const auto* const qtEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

using app::layout::Zoom;

class Views : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(board.window) << board.error;
        ASSERT_TRUE(window().FormCreate());
        window().show();
        const QSize screen = window().screen()->geometry().size();
        ASSERT_TRUE(screen == QSize(1280, 1024) || screen == QSize(1024, 600))
            << "run on a configured screen: " << screen.width() << " x " << screen.height();
    }

    app::MainWindow& window() { return *board.window; }
    template <typename W = QWidget>
    W* find(const char* name)
    {
        W* w = window().findChild<W*>(QString::fromLatin1(name));
        EXPECT_TRUE(w) << name;
        return w;
    }
    QScrollArea* scroll() { return find<QScrollArea>("ClientScroll"); }
    // The control lies whole in what the client shows (its scroll bars aside).
    bool Shown(QWidget* w)
    {
        QWidget* viewport = scroll()->viewport();
        return viewport->rect().contains(QRect(w->mapTo(viewport, QPoint(0, 0)), w->size()));
    }
    void CheckWindowOnTheScreen()
    {
        const QRect screen = window().screen()->geometry();
        EXPECT_TRUE(screen.contains(window().frameGeometry()))
            << window().frameGeometry().width() << " x " << window().frameGeometry().height();
    }

    VirtualClock clock;
    ScopedClock scoped{clock};
    SimBoardWindow board;
};

TEST_F(Views, EveryViewWithABorderFitsTheScreenAndShowsQuit)
{
    auto* zoom = window().areas().layout->RgAffichage;
    struct View {
        const char* what;
        Zoom zoom;
    };
    for (const View& view : {View{"x1", Zoom::X1}, View{"adapt", Zoom::Adapt}, View{"maxi 3", Zoom::Maxi}}) {
        SCOPED_TRACE(view.what);
        zoom->SetItemIndex(int(view.zoom));
        CheckWindowOnTheScreen();
        EXPECT_TRUE(Shown(find("BtnQuitter")));
        EXPECT_TRUE(Shown(find("pnlVideo")));
        EXPECT_TRUE(Shown(find("program1Btn")));
        EXPECT_GT(CheckTidy({find("PanelCommandesTuner"), find("PanelDecodage"), find("PanelInstruments"),
                             find("PanelQuit")},
                            OutsideTexts()),
                  100);
    }

    // The expert view: the settings panel between the side panels; Quit within the client's reach.
    zoom->SetItemIndex(int(Zoom::X1));
    window().areas().layout->ExpertOnOffClick();
    CheckWindowOnTheScreen();
    scroll()->ensureWidgetVisible(find("BtnQuitter"), 0, 0);
    EXPECT_TRUE(Shown(find("BtnQuitter")));
    EXPECT_GT(CheckTidy({find("PanelReglages")}, OutsideTexts()), 40);
    EXPECT_TRUE(find("ImageTrace")->isVisible());
    EXPECT_EQ(find("ImageTrace")->size(), QSize(364, 130)) << "the carrier-offset trace at its designed size";
}

TEST_F(Views, EveryFloatingPanelIsOpaqueAndTidy)
{
    app::layout::WindowLayout& layout = *window().areas().layout;
    layout.Oscar100Btn->click();
    EXPECT_GT(CheckTidy({find("OscarPanel")}), 80) << "the transponder grid";
    layout.Oscar100Btn->click();

    layout.CheckInfo->SetChecked(true);
    EXPECT_GT(CheckTidy({find("PanelMemo1")}), 0) << "the log";
    // The configuration's rules of 70 "x" each stay on one line of the log.
    auto* memo = find<QPlainTextEdit>("Memo1");
    int rules = 0;
    for (QTextBlock block = memo->document()->begin(); block.isValid(); block = block.next()) {
        if (block.text() != QString(70, QLatin1Char('x')))
            continue;
        ++rules;
        memo->document()->documentLayout()->blockBoundingRect(block); // laid out now if not yet
        EXPECT_EQ(block.layout()->lineCount(), 1) << "rule " << rules << " wraps";
    }
    EXPECT_GE(rules, 3);
    layout.SeeLicenseBtn->click();
    EXPECT_GT(CheckTidy({find("LicensePanel")}), 1) << "the licence";
    layout.SeeLicenseBtn->click();
    layout.CheckInfo->SetChecked(false);

    QTest::keyClick(window().windowHandle(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_GT(CheckTidy({find("ExtraPanel")}), 20) << "the expert panel";
}

// Each floating panel opened in each view with a border: the quit panel's switches (the zoom, "Info",
// "License", "Oscar 100", "Quit") stay within reach over every one of them, and the log, the licence and
// the transponder grid cover nothing but the video in the normal views (the expert panel lies over the
// decoding panel's foot by design, the log and licence over the settings panel in the expert view).
TEST_F(Views, NoFloatingPanelCoversTheSwitchesThatCloseIt)
{
    app::layout::WindowLayout& layout = *window().areas().layout;
    QWidget* client = find("ClientArea");
    // The named controls of the shown panels whose middle shows `floating` instead.
    const auto covered = [&](QWidget* floating) {
        std::vector<std::string> names;
        for (const char* panel : {"PanelCommandesTuner", "PanelReglages", "PanelDecodage", "PanelInstruments", "PanelQuit"}) {
            QWidget* p = find(panel);
            if (!p->isVisible())
                continue;
            for (QWidget* c : p->findChildren<QWidget*>()) {
                if (!c->isVisible() || c->objectName().isEmpty() || c->objectName().startsWith("qt_"))
                    continue;
                QWidget* top = client->childAt(c->mapTo(client, c->rect().center()));
                if (top && (top == floating || floating->isAncestorOf(top)))
                    names.push_back(c->objectName().toStdString());
            }
        }
        return names;
    };
    const std::set<std::string> switches{"RgAffichage", "CheckInfo", "SeeLicenseBtn", "Oscar100Btn", "BtnQuitter"};
    struct Floating {
        const char* name;
        std::function<void()> toggle;
        bool overVideoOnly; // in the normal views
    };
    const std::vector<Floating> floating{
        {"PanelMemo1", [&] { layout.CheckInfo->SetChecked(!layout.CheckInfo->Checked()); }, true},
        {"LicensePanel", [&] { layout.SeeLicenseBtn->click(); }, true},
        {"OscarPanel", [&] { layout.Oscar100Btn->click(); }, true},
        {"ExtraPanel", [&] { QTest::keyClick(window().windowHandle(), Qt::Key_A, Qt::ControlModifier); }, false},
    };
    struct View {
        const char* what;
        Zoom zoom;
        bool expert;
    };
    for (const View& view : {View{"x1", Zoom::X1, false}, View{"adapt", Zoom::Adapt, false},
                             View{"maxi 3", Zoom::Maxi, false}, View{"expert", Zoom::X1, true}}) {
        layout.RgAffichage->SetItemIndex(int(view.zoom));
        if (view.expert)
            layout.ExpertOnOffClick();
        for (const Floating& f : floating) {
            SCOPED_TRACE(std::string(view.what) + ", " + f.name);
            QWidget* panel = find(f.name);
            f.toggle();
            ASSERT_TRUE(panel->isVisible());
            const std::vector<std::string> under = covered(panel);
            for (const std::string& name : under)
                EXPECT_FALSE(switches.count(name)) << name << " is under the panel";
            if (f.overVideoOnly && !view.expert) {
                EXPECT_TRUE(under.empty()) << ::testing::PrintToString(under);
            }
            f.toggle();
            EXPECT_FALSE(panel->isVisible());
        }
        if (view.expert)
            layout.ExpertOnOffClick();
    }

    // The log follows the views: hidden while the panels are (full screen), placed again when they return.
    layout.RgAffichage->SetItemIndex(int(Zoom::X1));
    layout.CheckInfo->SetChecked(true);
    QWidget* memo = find("PanelMemo1");
    QTest::mouseClick(find("pnlVideo"), Qt::LeftButton); // full screen without panels
    EXPECT_FALSE(memo->isVisible());
    layout.RgAffichage->SetItemIndex(int(Zoom::Adapt));
    ASSERT_TRUE(memo->isVisible());
    EXPECT_EQ(memo->geometry().right() + 2, find("PanelDecodage")->geometry().left());
    EXPECT_TRUE(covered(memo).empty()) << ::testing::PrintToString(covered(memo));
    layout.CheckInfo->SetChecked(false);
}

// The tuner's register listing on the expert panel (Ctrl+A) reads whole in every view: it lies on the panel,
// shows in the client (scrolled to where the screen is short), nothing covers it, and the longest listing
// there can be takes no more lines than the label has.
TEST_F(Views, TheTunerRegisterListingReadsWholeInEveryView)
{
    app::layout::WindowLayout& layout = *window().areas().layout;
    auto* listing = find<QLabel>("RegTunertxt");
    ASSERT_TRUE(listing);
    QWidget* extra = find("ExtraPanel");
    EXPECT_EQ(listing->parentWidget(), extra);
    EXPECT_FALSE(listing->text().isEmpty()) << "start-up lists the tuner's registers";

    // The longest listings, each register two of the widest hex digit: the STV6120's 25, the STB6100's 12
    // with their "$", kind 7's two STV6111 of 11 each.
    const QFontMetrics metrics = listing->fontMetrics();
    QChar widest = QLatin1Char('0');
    for (const QChar digit : QStringLiteral("0123456789ABCDEF"))
        if (metrics.horizontalAdvance(digit) > metrics.horizontalAdvance(widest))
            widest = digit;
    const auto registers = [&](int count, const QString& format) {
        QString text;
        for (int i = 0; i < count; ++i)
            text += format.arg(QString(2, widest));
        return text;
    };
    const QString item = QStringLiteral(" %1 - ");
    const QStringList longest{registers(25, item), registers(12, QStringLiteral(" $%1 - ")),
                              registers(11, item) + QStringLiteral(" et ") + registers(11, item)};

    struct View {
        const char* what;
        std::function<void()> show;
    };
    const auto zoom = [&](Zoom z) { layout.RgAffichage->SetItemIndex(int(z)); };
    const std::vector<View> views{
        {"x1", [&] { zoom(Zoom::X1); }},
        {"adapt", [&] { zoom(Zoom::Adapt); }},
        {"maxi 3", [&] { zoom(Zoom::Maxi); }},
        {"full screen 1", [&] { zoom(Zoom::X1); layout.ChangeFormatAffichage(); }},
        {"full screen 2", [&] { zoom(Zoom::X1); layout.ChangeFormatAffichage(); layout.ChangeFormatAffichage(); }},
        {"expert", [&] { zoom(Zoom::X1); layout.ExpertOnOffClick(); }},
    };
    QWidget* client = find("ClientArea");
    for (const View& view : views) {
        SCOPED_TRACE(view.what);
        view.show();
        layout.FormKeyDown(Qt::Key_A, Qt::ControlModifier);
        ASSERT_TRUE(listing->isVisible());
        EXPECT_TRUE(extra->rect().contains(listing->geometry()));
        for (const QString& text : longest) {
            const QRect needed = metrics.boundingRect(QRect(0, 0, listing->contentsRect().width(), 0),
                                                      Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
            EXPECT_LE(needed.height(), listing->contentsRect().height()) << text.toStdString();
        }
        // The scroll area takes its new scroll bars from the layout request the view's sizes posted.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        scroll()->ensureWidgetVisible(listing, 0, 0);
        EXPECT_TRUE(Shown(listing));
        for (const QPoint at : {listing->rect().topLeft(), listing->rect().topRight(), listing->rect().bottomLeft(),
                                listing->rect().bottomRight(), listing->rect().center()}) {
            QWidget* top = client->childAt(listing->mapTo(client, at));
            EXPECT_EQ(top, listing) << "covered by " << (top ? top->objectName().toStdString() : "nothing");
        }
        layout.FormKeyDown(Qt::Key_A, Qt::ControlModifier);
        EXPECT_FALSE(listing->isVisible());
        if (view.what == std::string("expert"))
            layout.ExpertOnOffClick();
    }
}

TEST_F(Views, TheCallSignShowsInASegmentDisplayOfOneColumnPerCharacter)
{
    auto* call = find<widgets::SegmentDisplay>("ILSegmentCALL");
    ASSERT_TRUE(call);
    EXPECT_TRUE(call->isVisible());
    EXPECT_EQ(call->Text(), "NO-INI") << "the simulated board's configuration names no station";
    EXPECT_EQ(call->Columns(), 6);
    EXPECT_TRUE(Shown(call));
    const std::vector<uint16_t> cells = call->Cells();
    ASSERT_EQ(cells.size(), 6u);
    EXPECT_EQ(cells[2], widgets::SegmentsOf(QChar('-')));
    EXPECT_NE(cells[0], 0);
    window().areas().layout->ShowCallSign("F6ABCDEF");
    EXPECT_EQ(call->Columns(), 8);
    EXPECT_TRUE(find("PanelQuit")->rect().contains(call->geometry()));
    EXPECT_FALSE(call->geometry().intersects(find("BtnQuitter")->geometry()));
}

} // namespace
} // namespace ondrel::testing
