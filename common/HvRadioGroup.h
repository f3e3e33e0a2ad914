// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A group box of exclusive radio buttons addressed by item index, like a list of choices:
// items are texts, -1 means nothing selected. Changes made by the program emit nothing;
// a user's click emits Clicked(index).
#include <QGroupBox>
#include <QStringList>

class QButtonGroup;
class QGridLayout;

class HvRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    explicit HvRadioGroup(QWidget* parent = nullptr);
    HvRadioGroup(const QString& caption, QWidget* parent);

    void SetItems(const QStringList& items);
    // Lays the items out in this many columns (1 at first).
    void SetColumns(int columns);
    int Columns() const { return columns_; }
    QStringList Items() const { return items_; }
    int Count() const { return int(items_.size()); }

    int ItemIndex() const;
    void SetItemIndex(int index);  // out of range = nothing selected
    QString SelectedText() const;  // empty when nothing is selected

    // The item interface option lists fill and select through.
    void clear() { SetItems({}); }
    void addItem(const QString& text);
    void setCurrentIndex(int index) { SetItemIndex(index); }
    int currentIndex() const { return ItemIndex(); }

signals:
    void Clicked(int index);

private:
    void Arrange();

    QButtonGroup* group_;
    QGridLayout* layout_;
    int columns_ = 1;
    QStringList items_;
};
