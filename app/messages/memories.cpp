/*
 * Builds two rows of buttons and ties them to the stored set-ups. A click in the write row takes a
 * snapshot of the window, stores it under the button's number and enables the recall button of the
 * same number; a click there applies the stored set-up through `recall_`. Memory numbers start at
 * 1, while the button arrays start at 0.
 */
#include "app/messages/memories.h"

#include "widgets/grad_btn.h"

#include <QFont>
#include <QWidget>

namespace ondrel::app {

namespace {

constexpr int ButtonStep = 27, ButtonHeight = 20; // three buttons to a row

} // namespace

Memories::Memories(QWidget* panel, std::function<SoloSnapshot()> snapshot, SoloRecallView recall)
    : snapshot_(std::move(snapshot)), recall_(std::move(recall))
{
    WriteBox = new QWidget(panel);
    WriteBox->setObjectName("MemoryWriteBox");
    RecallBox = new QWidget(panel);
    RecallBox->setObjectName("MemoryRecallBox");
    for (QWidget* row : {WriteBox, RecallBox})
        row->resize(3 * ButtonStep, ButtonHeight);
    for (int n = 1; n <= SoloMemories::Count; ++n) {
        const QString caption = QStringLiteral("M%1").arg(n);
        auto make = [&](const QString& name, QWidget* row) {
            auto* button = new widgets::TzGradBtn(row);
            button->setObjectName(name);
            button->SetCaption(caption);
            button->SetColor(widgets::clSkyBlue);
            button->SetEndColor(widgets::clMoneyGreen);
            // Button 2 starts at x = 27 and is 26 wide, which leaves a gap of one pixel before
            // button 3 at 54.
            button->setGeometry((n - 1) * ButtonStep, 0, ButtonStep - 1, ButtonHeight);
            QFont small = button->font(); // three to a preset button's width
            // Qt gives -1 as the point size of a font sized in pixels, so such a font is scaled by
            // its pixel size: 12 becomes 10 in whole numbers.
            if (small.pointSizeF() > 0)
                small.setPointSizeF(small.pointSizeF() * 0.85);
            else
                small.setPixelSize(small.pixelSize() * 85 / 100);
            button->setFont(small);
            return button;
        };
        widgets::TzGradBtn* write = make(QStringLiteral("M%1writeBtn").arg(n), WriteBox);
        // `n` is captured by value because the handler runs after the loop has ended; `this` must
        // still be alive when the button is clicked.
        write->OnClick = [this, n](QWidget*) { WriteBtnClick(n); };
        write->OnMouseUp = [this, n](QWidget*, Qt::MouseButton button, Qt::KeyboardModifiers, int, int) {
            WriteBtnMouseUp(n, button);
        };
        widgets::TzGradBtn* setup = make(QStringLiteral("M%1setupBtn").arg(n), RecallBox);
        setup->OnClick = [this, n](QWidget*) { ConfigureSoloSetup(n); };
        // Nothing has been stored yet, so a click must not write an empty set-up to the controls.
        setup->setEnabled(false);
        MwriteBtn[size_t(n - 1)] = write;
        MsetupBtn[size_t(n - 1)] = setup;
    }
}

void Memories::MemoriseSoloSetup(int n)
{
    if (n >= 1 && n <= SoloMemories::Count)
        app::MemoriseSoloSetup(snapshot_(), memories_[n]);
}

void Memories::ConfigureSoloSetup(int n)
{
    if (n >= 1 && n <= SoloMemories::Count)
        app::ConfigureSoloSetup(memories_[n], recall_);
}

void Memories::WriteBtnClick(int n)
{
    MemoriseSoloSetup(n);
    // SetupBtn looks the button up with at(), which throws for a number outside 1 to 3, whereas
    // the store above ignores one.
    widgets::TzGradBtn* setup = SetupBtn(n);
    setup->setEnabled(true);
    setup->setToolTip(QString::fromStdString(memories_[n].NomStation));
}

void Memories::WriteBtnMouseUp(int n, Qt::MouseButton button)
{
    if (button != Qt::RightButton)
        return;
    widgets::TzGradBtn* setup = SetupBtn(n);
    setup->setEnabled(false);
    setup->setToolTip(QString());
}

} // namespace ondrel::app
