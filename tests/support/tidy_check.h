#pragma once
// The tidiness of a window's panels: every visible control inside its panel (or the block an area groups
// its controls in), no two overlapping, every caption whole (in width and height), every panel opaque.
#include "widgets/check_box.h"
#include "widgets/drawn_control.h"
#include "widgets/radio_group.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

namespace ondrel::testing {

// The width a control needs to show its caption whole (0: nothing to show).
inline int NeededWidth(const QWidget* w)
{
    const QFontMetrics m = w->fontMetrics();
    const auto widest = [&](const QString& text) {
        int width = 0;
        for (const QString& line : text.split('\n'))
            width = std::max(width, m.horizontalAdvance(line));
        return width;
    };
    if (const auto* label = qobject_cast<const QLabel*>(w))
        return label->wordWrap() || label->text().isEmpty() ? 0 : widest(label->text());
    if (qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w))
        return w->sizeHint().width();
    if (const auto* button = qobject_cast<const QAbstractButton*>(w))
        return widest(button->text()) + 8;
    if (const auto* group = qobject_cast<const QGroupBox*>(w))
        return m.horizontalAdvance(group->title()) + 8;
    if (const auto* check = qobject_cast<const widgets::TzcCheckBox*>(w))
        return m.horizontalAdvance(check->Caption()) + 20;
    if (const auto* drawn = qobject_cast<const widgets::DrawnControl*>(w))
        return drawn->Caption().isEmpty() ? 0 : m.horizontalAdvance(drawn->Caption()) + 10;
    return 0;
}

// The height a one-line caption needs (0: nothing to check).
inline int NeededHeight(const QWidget* w)
{
    const QFontMetrics m = w->fontMetrics();
    if (const auto* label = qobject_cast<const QLabel*>(w))
        return label->wordWrap() || label->text().isEmpty() || label->text().contains('\n') ? 0 : m.height();
    if (qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w))
        return m.height();
    if (const auto* drawn = qobject_cast<const widgets::DrawnControl*>(w))
        return drawn->Caption().isEmpty() || drawn->Caption().contains('\n') ? 0 : m.height();
    return 0;
}

// A panel that paints its whole ground: nothing under it shows through.
inline bool Opaque(const QWidget* w)
{
    if (w->isWindow() || w->testAttribute(Qt::WA_OpaquePaintEvent))
        return true; // a window's ground is painted under its children
    return w->autoFillBackground() && w->palette().color(w->backgroundRole()).alpha() == 255;
}

// Checks that the visible controls of the panels, and of the blocks the areas group their controls in
// (children whose names end in "Box"), sit inside their panel or block, overlap no other and show their
// captions whole, and that each panel is opaque; returns how many controls were looked at. `outsideTexts`
// names the controls whose texts come from outside and may be of any length: they show their start.
inline int CheckTidy(const std::vector<QWidget*>& panels, const std::set<QString>& outsideTexts = {})
{
    std::vector<QWidget*> containers;
    for (QWidget* p : panels) {
        EXPECT_TRUE(p->isVisible()) << p->objectName().toStdString();
        EXPECT_TRUE(Opaque(p)) << p->objectName().toStdString() << " lets what lies under it show through";
        containers.push_back(p);
        for (QWidget* child : p->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (child->objectName().endsWith("Box") && child->isVisible())
                containers.push_back(child);
    }
    int checked = 0;
    for (QWidget* container : containers) {
        std::vector<QWidget*> shown;
        for (QWidget* child : container->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (child->isVisible() && !child->isWindow())
                shown.push_back(child);
        for (size_t i = 0; i < shown.size(); ++i) {
            const QWidget* a = shown[i];
            const QString name = a->objectName();
            EXPECT_TRUE(container->rect().contains(a->geometry()))
                << name.toStdString() << " lies outside " << container->objectName().toStdString();
            for (size_t j = i + 1; j < shown.size(); ++j) {
                EXPECT_FALSE(a->geometry().intersects(shown[j]->geometry()))
                    << name.toStdString() << " overlaps " << shown[j]->objectName().toStdString();
            }
            if (!outsideTexts.count(name)) {
                EXPECT_LE(NeededWidth(a), a->width())
                    << name.toStdString() << " is cut: " << NeededWidth(a) << " > " << a->width();
                EXPECT_LE(NeededHeight(a), a->height())
                    << name.toStdString() << " is cut at the top or foot: " << NeededHeight(a) << " > " << a->height();
            }
            // The items of a radio group get the room they ask for.
            if (const auto* group = qobject_cast<const widgets::RadioGroup*>(a)) {
                for (int item = 0; item < group->Count(); ++item) {
                    EXPECT_GE(group->Button(item)->width(), group->Button(item)->sizeHint().width())
                        << name.toStdString() << " item " << item;
                }
            }
            ++checked;
        }
    }
    return checked;
}

} // namespace ondrel::testing
