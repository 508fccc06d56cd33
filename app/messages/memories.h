#pragma once
// The memories M1 to M3 of the tuner panel: the write row stores the window's set-up in memory n and
// enables its recall button, with the programme's name as the button's hint; a right-click on a write
// button disables its recall (the stored texts stay until the next store); the recall row applies memory
// n again. Main thread only.
#include "app/messages/solo_setup.h"

#include <QObject>

#include <array>
#include <functional>
#include <string>

class QWidget;

namespace ondrel::widgets {
class TzGradBtn;
}

namespace ondrel::app {

class Memories final : public QObject {
    Q_OBJECT
public:
    // The write row is made in `WriteBox`, the recall row in `RecallBox`, both on `panel`; the window places
    // them. `snapshot` reads the window's
    // set-up for a store; `recall` reaches the controls a recall writes.
    Memories(QWidget* panel, std::function<SoloSnapshot()> snapshot, SoloRecallView recall);
    Memories(const Memories&) = delete;
    Memories& operator=(const Memories&) = delete;

    // Store and recall memory n (1..3).
    void MemoriseSoloSetup(int n);
    void ConfigureSoloSetup(int n);

    // Handlers of the write and recall rows.
    void M1writeBtnClick() { WriteBtnClick(1); }
    void M2writeBtnClick() { WriteBtnClick(2); }
    void M3writeBtnClick() { WriteBtnClick(3); }
    void M1writeBtnMouseUp(Qt::MouseButton button) { WriteBtnMouseUp(1, button); }
    void M2writeBtnMouseUp(Qt::MouseButton button) { WriteBtnMouseUp(2, button); }
    void M3writeBtnMouseUp(Qt::MouseButton button) { WriteBtnMouseUp(3, button); }
    void M1setupBtnClick() { ConfigureSoloSetup(1); }
    void M2setupBtnClick() { ConfigureSoloSetup(2); }
    void M3setupBtnClick() { ConfigureSoloSetup(3); }

    const SoloMemories& Stored() const { return memories_; }

    QWidget* WriteBox = nullptr;
    QWidget* RecallBox = nullptr;
    std::array<widgets::TzGradBtn*, 3> MwriteBtn{};  // M1writeBtn .. M3writeBtn: "M1" .. "M3"
    std::array<widgets::TzGradBtn*, 3> MsetupBtn{};  // M1setupBtn .. M3setupBtn: disabled at start

private:
    void WriteBtnClick(int n);
    void WriteBtnMouseUp(int n, Qt::MouseButton button);
    widgets::TzGradBtn* SetupBtn(int n) const { return MsetupBtn.at(size_t(n - 1)); }

    std::function<SoloSnapshot()> snapshot_;
    SoloRecallView recall_;
    SoloMemories memories_;
};

} // namespace ondrel::app
