// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The list a page shows for a device table: rebuilt from the hidden list view a table
// binding fills, one visible row per table row through the page's row function. The user can
// sort it by a column (a click on the header) and copy its rows as tab-separated text
// (Ctrl+C or the context menu: the selected rows, or all of them when none is selected).
// Each visible row remembers the hidden row it was built from, so a page finds the device's
// row of a visible one whatever the sort order and whichever rows were left out.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTreeWidget>

#include <functional>

class HvSNMPRequest2Edits;

// One row of the hidden list, read by item index of the table binding's list.
class HvTableRow {
public:
    HvTableRow(const HvSNMPRequest2Edits& table, const QTreeWidgetItem& row) : table_(table), row_(row) {}
    // The item's text in this row; empty when the item has no column.
    QString operator[](int item) const;
    const QTreeWidgetItem& Item() const { return row_; }

private:
    const HvSNMPRequest2Edits& table_;
    const QTreeWidgetItem& row_;
};

class HvVisibleList : public QObject {
    Q_OBJECT
public:
    // Fills cells with the visible row's texts; false leaves the row out.
    using RowFunction = std::function<bool(const HvTableRow& row, QStringList& cells)>;
    // Optional finishing of a visible row after its cells are set (check boxes, sort keys).
    using RowDecorator = std::function<void(const HvTableRow& row, QTreeWidgetItem& visible)>;

    // A cell's sort key, when the text does not sort by itself (durations, for example): the
    // column then sorts by these values.
    static constexpr int SortRole = Qt::UserRole + 1;

    HvVisibleList(QTreeWidget* visible, HvSNMPRequest2Edits& table, RowFunction row);

    // Empties the visible list and fills it again from the hidden one, keeping the user's sort.
    void Rebuild();
    RowDecorator Decorate;
    QTreeWidget* View() const { return view_; }
    // The position in the hidden list of the row a visible row shows; -1 for none.
    static int HiddenRowOf(const QTreeWidgetItem* visible);
    // The hidden row of the first selected visible row, or null.
    QTreeWidgetItem* SelectedHiddenRow() const;
    // Selects row alone in its list (none for null), announced even when it was selected
    // already, so that the controls bound to the table show it.
    static void SelectAlone(QTreeWidget* list, QTreeWidgetItem* row);
    HvSNMPRequest2Edits& Table() const { return table_; }

    // Sorting and copying for any list view.
    static void MakeSortableAndCopyable(QTreeWidget* view);
    // The rows as text: cells separated by tabs, rows ended by newlines.
    static QString RowsAsText(const QTreeWidget* view, bool selectedOnly);

private:
    static constexpr int HiddenRowRole = Qt::UserRole + 2;

    QPointer<QTreeWidget> view_;
    HvSNMPRequest2Edits& table_;
    RowFunction row_;
};
