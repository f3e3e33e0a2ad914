#pragma once
// The list a page shows for a device table: rebuilt from the hidden list view a table
// binding fills, one visible row per table row through the page's row function. The user can
// sort it by a column (a click on the header) and copy its rows as tab-separated text
// (Ctrl+C or the context menu: the selected rows, or all of them when none is selected).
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

    HvVisibleList(QTreeWidget* visible, HvSNMPRequest2Edits& table, RowFunction row);

    // Empties the visible list and fills it again from the hidden one, keeping the user's sort.
    void Rebuild();
    QTreeWidget* View() const { return view_; }
    HvSNMPRequest2Edits& Table() const { return table_; }

    // Sorting and copying for any list view.
    static void MakeSortableAndCopyable(QTreeWidget* view);
    // The rows as text: cells separated by tabs, rows ended by newlines.
    static QString RowsAsText(const QTreeWidget* view, bool selectedOnly);

private:
    QPointer<QTreeWidget> view_;
    HvSNMPRequest2Edits& table_;
    RowFunction row_;
};
