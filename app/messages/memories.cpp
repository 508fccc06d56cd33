#include "app/messages/memories.h"

#include "widgets/grad_btn.h"

#include <QWidget>

namespace ondrel::app {

Memories::Memories(QWidget* panel, std::function<SoloSnapshot()> snapshot, SoloRecallView recall)
    : snapshot_(std::move(snapshot)), recall_(std::move(recall))
{
    Box = new QWidget(panel);
    Box->setObjectName("MemoriesBox");
    Box->resize(3 * 23, 2 * 22);
    for (int n = 1; n <= SoloMemories::Count; ++n) {
        const QString caption = QStringLiteral("M%1").arg(n);
        auto make = [&](const QString& name, int row) {
            auto* button = new widgets::TzGradBtn(Box);
            button->setObjectName(name);
            button->SetCaption(caption);
            button->SetColor(widgets::clSkyBlue);
            button->SetEndColor(widgets::clMoneyGreen);
            button->setGeometry((n - 1) * 23, row * 22, 22, 20);
            return button;
        };
        widgets::TzGradBtn* write = make(QStringLiteral("M%1writeBtn").arg(n), 0);
        write->OnClick = [this, n](QWidget*) { WriteBtnClick(n); };
        write->OnMouseUp = [this, n](QWidget*, Qt::MouseButton button, Qt::KeyboardModifiers, int, int) {
            WriteBtnMouseUp(n, button);
        };
        widgets::TzGradBtn* setup = make(QStringLiteral("M%1setupBtn").arg(n), 1);
        setup->OnClick = [this, n](QWidget*) { ConfigureSoloSetup(n); };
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
