#pragma once
// Small helpers the control classes of the front-end area build their controls with: each control gets
// its form name (tests and the window find it by that name) and its place on its panel.
#include "widgets/radio_group.h"

#include <QCheckBox>
#include <QLabel>
#include <QString>
#include <QStringList>

namespace ondrel::frontend {

template <typename W>
W* Named(W* w, const char* name, int x, int y, int width, int height)
{
    w->setObjectName(name);
    w->setGeometry(x, y, width, height);
    return w;
}

inline QLabel* TextLabel(QWidget* parent, const char* name, const QString& caption, int x, int y, int width)
{
    return Named(new QLabel(caption, parent), name, x, y, width, 16);
}

inline QCheckBox* CheckBox(QWidget* parent, const char* name, const QString& caption, bool checked, int x, int y,
                           int width = 90)
{
    auto* box = Named(new QCheckBox(caption, parent), name, x, y, width, 18);
    box->setChecked(checked);
    return box;
}

inline widgets::RadioGroup* Radio(QWidget* parent, const char* name, const QString& caption, const QStringList& items,
                                  int item, int x, int y, int width, int height, int columns = 1)
{
    auto* group = Named(new widgets::RadioGroup(parent), name, x, y, width, height);
    group->SetCaption(caption);
    group->SetColumns(columns);
    group->SetItems(items);
    group->SetItemIndex(item);
    return group;
}

} // namespace ondrel::frontend
