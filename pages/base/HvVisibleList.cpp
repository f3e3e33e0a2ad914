// SPDX-License-Identifier: GPL-3.0-or-later
#include "HvVisibleList.h"

#include "HvSNMPRequest2Edits.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCollator>
#include <QHeaderView>
#include <QKeySequence>
#include <QTreeWidget>

namespace {
// Numbers sort by value, other texts naturally ("ap2" before "ap10").
class SortItem : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    // Order of tests: sort keys when both items carry one, then numbers by value when both texts
    // parse, else collated text. For example "9" comes before "10" by value, and "ap2" before
    // "ap10" by numeric collation.
    bool operator<(const QTreeWidgetItem& other) const override {
        // An item outside a tree widget compares column 0.
        const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
        const QVariant keyA = data(column, HvVisibleList::SortRole);
        const QVariant keyB = other.data(column, HvVisibleList::SortRole);
        // Both keys must be set; in a column where only some rows have keys, those rows fall back
        // to text.
        if (keyA.isValid() && keyB.isValid()) return keyA.toLongLong() < keyB.toLongLong();
        const QString a = text(column);
        const QString b = other.text(column);
        bool aNumber = false, bNumber = false;
        const double x = a.toDouble(&aNumber);
        const double y = b.toDouble(&bNumber);
        if (aNumber && bNumber) return x < y;
        // The collator is built once and shared by all comparisons; numeric mode compares digit
        // runs as numbers, and ignoring case puts "AP2" and "ap2" together.
        static const QCollator collator = [] {
            QCollator c;
            c.setNumericMode(true);
            c.setCaseSensitivity(Qt::CaseInsensitive);
            return c;
        }();
        return collator.compare(a, b) < 0;
    }
};
}  // namespace

// An item index with no column in the table's list view gives an empty text instead of reading
// column -1.
QString HvTableRow::operator[](int item) const {
    const int column = table_.ColumnOf(item);
    return column < 0 ? QString() : row_.text(column);
}

HvVisibleList::HvVisibleList(QTreeWidget* visible, HvSNMPRequest2Edits& table, RowFunction row)
    : QObject(visible), view_(visible), table_(table), row_(std::move(row)) {
    MakeSortableAndCopyable(visible);
}

void HvVisibleList::Rebuild() {
    if (!view_) return;
    // Items are rebuilt from scratch, so any selection in the visible list is lost on each
    // rebuild.
    view_->clear();
    if (const QTreeWidget* hidden = table_.ListView) {
        for (int i = 0; i < hidden->topLevelItemCount(); ++i) {
            QStringList cells;
            const HvTableRow row(table_, *hidden->topLevelItem(i));
            // The row function may leave rows out, so visible and hidden positions can differ;
            // HiddenRowRole below keeps the link.
            if (!row_(row, cells)) continue;
            auto* item = new SortItem(view_, cells);
            // The hidden index goes into column 0. For example, if hidden rows 0 and 2 are shown,
            // the second visible item carries 2.
            item->setData(0, HiddenRowRole, i);
            if (Decorate) Decorate(row, *item);
        }
    }
    // Items were appended in hidden order, so resorting only when the user has sorted keeps the
    // device's order otherwise.
    if (view_->header()->isSortIndicatorShown())
        view_->sortItems(view_->header()->sortIndicatorSection(), view_->header()->sortIndicatorOrder());
}

int HvVisibleList::HiddenRowOf(const QTreeWidgetItem* visible) {
    const QVariant row = visible ? visible->data(0, HiddenRowRole) : QVariant();
    // An item not built by Rebuild has no stored row and gives -1.
    return row.isValid() ? row.toInt() : -1;
}

QTreeWidgetItem* HvVisibleList::SelectedHiddenRow() const {
    const QTreeWidget* hidden = table_.ListView;
    if (!view_ || !hidden) return nullptr;
    const QList<QTreeWidgetItem*> selected = view_->selectedItems();
    // Only the first selected item counts; when it has no hidden row, -1 is passed and
    // topLevelItem yields null.
    return selected.isEmpty() ? nullptr : hidden->topLevelItem(HiddenRowOf(selected.first()));
}

void HvVisibleList::SelectAlone(QTreeWidget* list, QTreeWidgetItem* row) {
    // Clearing first deselects the row even if it was already selected alone, so selecting it
    // again is a real change that listeners see.
    list->clearSelection();
    if (row) row->setSelected(true);
}

void HvVisibleList::MakeSortableAndCopyable(QTreeWidget* view) {
    // Sorted only when the user asks: until then the rows keep the device's order.
    QHeaderView* header = view->header();
    header->setSectionsClickable(true);
    QObject::connect(header, &QHeaderView::sectionClicked, view, [view, header](int column) {
        // A click on the column already sorted ascending flips it to descending; any other click,
        // the first one included, sorts ascending.
        const Qt::SortOrder order = header->isSortIndicatorShown() && header->sortIndicatorSection() == column &&
                                            header->sortIndicatorOrder() == Qt::AscendingOrder
                                        ? Qt::DescendingOrder
                                        : Qt::AscendingOrder;
        header->setSortIndicatorShown(true);
        header->setSortIndicator(column, order);
        view->sortItems(column, order);
    });
    auto* copy = new QAction(QStringLiteral("Copy"), view);
    copy->setShortcut(QKeySequence::Copy);
    // With WidgetShortcut, Ctrl+C acts only while this view has focus, so several lists on one
    // page do not compete for it.
    copy->setShortcutContext(Qt::WidgetShortcut);
    QObject::connect(copy, &QAction::triggered, view, [view] {
        // With nothing selected, every row is copied.
        QGuiApplication::clipboard()->setText(RowsAsText(view, !view->selectedItems().isEmpty()));
    });
    view->addAction(copy);
    // ActionsContextMenu turns the view's actions, here Copy, into its right-click menu.
    view->setContextMenuPolicy(Qt::ActionsContextMenu);
}

QString HvVisibleList::RowsAsText(const QTreeWidget* view, bool selectedOnly) {
    QString text;
    for (int i = 0; i < view->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = view->topLevelItem(i);
        // Rows are read in the view's current order, so a sorted list copies sorted; only
        // top-level items are read.
        if (selectedOnly && !row->isSelected()) continue;
        QStringList cells;
        for (int c = 0; c < view->columnCount(); ++c)
            cells << row->text(c);
        // Every row, the last included, ends with a newline; an empty view gives an empty string.
        text += cells.join(u'\t') + u'\n';
    }
    return text;
}
