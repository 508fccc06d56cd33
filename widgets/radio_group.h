#pragma once
// A radio group: a framed caption around a column (or columns) of radio buttons, one per item, of
// which at most one is selected. ItemIndex is the selected item, -1 for none.
//
// OnClick runs when, and only when, ItemIndex changes, whoever changes it: a user's click on another
// button, or SetItemIndex with a new value. Writing the value it already has runs nothing. An index
// outside the items (a value decoded from elsewhere, say) selects nothing: it becomes -1, never an
// index into the items.
#include "widgets/control_types.h"

#include <QGroupBox>
#include <QStringList>

#include <vector>

class QButtonGroup;
class QGridLayout;
class QRadioButton;

namespace ondrel::widgets {

class RadioGroup : public QGroupBox {
    Q_OBJECT
public:
    explicit RadioGroup(QWidget* parent = nullptr);

    TNotifyEvent OnClick;

    QString Caption() const { return title(); }
    void SetCaption(const QString& caption) { setTitle(caption); }

    // Replacing the items keeps the selection when its index is still an item, else selects nothing
    // (which counts as a change when something was selected).
    QStringList Items() const { return items_; }
    void SetItems(const QStringList& items);
    int Count() const { return static_cast<int>(items_.size()); }

    int ItemIndex() const { return itemIndex_; }
    void SetItemIndex(int index);

    int Columns() const { return columns_; }
    void SetColumns(int columns);

    bool Enabled() const { return isEnabled(); }
    void SetEnabled(bool on) { setEnabled(on); }

    // The button of an item (nullptr outside the items), for tests and layout.
    QRadioButton* Button(int index) const;

private:
    void rebuildButtons();
    void showSelection();
    void userClicked(int index);

    QStringList items_;
    int itemIndex_ = -1;
    int columns_ = 1;
    QButtonGroup* group_ = nullptr;
    QGridLayout* layout_ = nullptr;
    std::vector<QRadioButton*> buttons_;
};

} // namespace ondrel::widgets
