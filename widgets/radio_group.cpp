#include "widgets/radio_group.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

#include <algorithm>

namespace ondrel::widgets {

RadioGroup::RadioGroup(QWidget* parent) : QGroupBox(parent)
{
    group_ = new QButtonGroup(this);
    group_->setExclusive(true);
    layout_ = new QGridLayout(this);
    layout_->setContentsMargins(4, 2, 4, 2);
    layout_->setSpacing(1);
    // idClicked comes from the user only (mouse, keyboard, mnemonic), after the button took its state.
    connect(group_, &QButtonGroup::idClicked, this, [this](int id) { userClicked(id); });
}

void RadioGroup::SetItems(const QStringList& items)
{
    items_ = items;
    rebuildButtons();
    if (itemIndex_ >= Count())
        SetItemIndex(-1);
    else
        showSelection();
}

void RadioGroup::SetItemIndex(int index)
{
    if (index < -1 || index >= Count())
        index = -1;
    if (index == itemIndex_)
        return;
    itemIndex_ = index;
    showSelection();
    if (OnClick)
        OnClick(this);
}

void RadioGroup::SetColumns(int columns)
{
    columns = std::max(columns, 1);
    if (columns == columns_)
        return;
    columns_ = columns;
    rebuildButtons();
    showSelection();
}

QRadioButton* RadioGroup::Button(int index) const
{
    if (index < 0 || index >= static_cast<int>(buttons_.size()))
        return nullptr;
    return buttons_[static_cast<size_t>(index)];
}

void RadioGroup::rebuildButtons()
{
    for (QRadioButton* b : buttons_) {
        group_->removeButton(b);
        delete b;
    }
    buttons_.clear();
    const int count = Count();
    const int rows = (count + columns_ - 1) / columns_;
    for (int i = 0; i < count; ++i) {
        auto* b = new QRadioButton(items_[i], this);
        group_->addButton(b, i);
        // Items fill the first column top to bottom, then the next.
        layout_->addWidget(b, rows > 0 ? i % rows : 0, rows > 0 ? i / rows : 0);
        buttons_.push_back(b);
    }
}

void RadioGroup::showSelection()
{
    if (itemIndex_ >= 0) {
        buttons_[static_cast<size_t>(itemIndex_)]->setChecked(true);
        return;
    }
    // An exclusive group keeps one button checked; no selection needs it relaxed for a moment.
    group_->setExclusive(false);
    for (QRadioButton* b : buttons_)
        b->setChecked(false);
    group_->setExclusive(true);
}

void RadioGroup::userClicked(int index)
{
    SetItemIndex(index);
    // A handler may have put the selection elsewhere; the buttons show what ItemIndex says.
    showSelection();
}

} // namespace ondrel::widgets
