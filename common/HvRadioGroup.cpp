// SPDX-License-Identifier: GPL-3.0-or-later
#include "HvRadioGroup.h"

#include <QButtonGroup>
#include <QRadioButton>

#include <algorithm>
#include <QGridLayout>

HvRadioGroup::HvRadioGroup(QWidget* parent) : HvRadioGroup(QString(), parent) {}

HvRadioGroup::HvRadioGroup(const QString& caption, QWidget* parent)
    : QGroupBox(caption, parent), group_(new QButtonGroup(this)), layout_(new QGridLayout(this)) {
    group_->setExclusive(true);
    // idClicked comes only from user clicks, so setChecked calls made by the program emit nothing.
    connect(group_, &QButtonGroup::idClicked, this, &HvRadioGroup::Clicked);
}

void HvRadioGroup::SetItems(const QStringList& items) {
    // The old buttons are deleted, and item indices start again at 0.
    for (QAbstractButton* b : group_->buttons()) {
        group_->removeButton(b);
        delete b;
    }
    items_.clear();
    for (const QString& item : items)
        addItem(item);
}

void HvRadioGroup::addItem(const QString& text) {
    const int i = int(items_.size());
    items_ << text;
    auto* button = new QRadioButton(text, this);
    // Example: item 2 of a group named "mode" is named "mode_2".
    button->setObjectName(objectName() + QStringLiteral("_%1").arg(i));
    // The button id is the item index, so checkedId gives the index, or -1 when nothing is
    // checked.
    group_->addButton(button, i);
    Arrange();
}

void HvRadioGroup::SetColumns(int columns) {
    columns_ = std::max(1, columns);
    Arrange();
}

// Items run down the first column, then down the next.
void HvRadioGroup::Arrange() {
    const int count = int(items_.size());
    // Rounded up: 5 items in 2 columns give 3 per column, so items 0-2 fill column 0 and items 3-4
    // column 1.
    const int perColumn = std::max(1, (count + columns_ - 1) / columns_);
    for (int i = 0; i < count; ++i) {
        QAbstractButton* button = group_->button(i);
        // Taken out before it is placed again, so no button is held twice by the layout.
        layout_->removeWidget(button);
        layout_->addWidget(button, i % perColumn, i / perColumn);
    }
}

int HvRadioGroup::ItemIndex() const { return group_->checkedId(); }

void HvRadioGroup::SetItemIndex(int index) {
    // Any other index, -1 included, clears the selection.
    if (index >= 0 && index < items_.size()) {
        group_->button(index)->setChecked(true);
        return;
    }
    // An exclusive group refuses to uncheck its last checked button.
    if (QAbstractButton* checked = group_->checkedButton()) {
        group_->setExclusive(false);
        checked->setChecked(false);
        group_->setExclusive(true);
    }
}

QString HvRadioGroup::SelectedText() const {
    int i = ItemIndex();
    return i >= 0 ? items_[i] : QString();
}
