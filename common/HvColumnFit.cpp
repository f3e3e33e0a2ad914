// SPDX-License-Identifier: GPL-3.0-or-later
#include "HvColumnFit.h"

#include <QAbstractItemView>
#include <QGuiApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTableView>
#include <QToolTip>
#include <QTreeView>

#include <algorithm>
#include <vector>

// Keeps at most one fitter per view. An existing direct child fitter is returned; otherwise a new
// one is created with the view as its parent, which owns it.
HvColumnFit* HvColumnFit::Attach(QAbstractItemView* view) {
    if (auto* fit = view->findChild<HvColumnFit*>(QString(), Qt::FindDirectChildrenOnly)) return fit;
    return new HvColumnFit(view);
}

// The stretchLastSection setting is saved here because Fit switches it later. Visible columns that
// are 0 wide at this point join fixed_, so Fit never sizes them.
HvColumnFit::HvColumnFit(QAbstractItemView* view) : QObject(view), view_(view), viewport_(view->viewport()) {
    QHeaderView* header = Header();
    if (!header) return;
    stretchLast_ = header->stretchLastSection();
    for (int c = 0; c < header->count(); ++c)
        if (!header->isSectionHidden(c) && header->sectionSize(c) == 0) fixed_.insert(c);
    // A drag of a section's edge is the user's choice of width; other resizes are Qt's own.
    connect(header, &QHeaderView::sectionResized, this, [this](int column) {
        // fitting_ filters out resizes made by Fit itself. A resize while a mouse button is held
        // is taken as a user drag, and that column is never fitted again.
        if (!fitting_ && QGuiApplication::mouseButtons() != Qt::NoButton) fixed_.insert(column);
    });
    // Any model change that can alter cell content or header text schedules a refit.
    if (QAbstractItemModel* model = view->model()) {
        connect(model, &QAbstractItemModel::rowsInserted, this, &HvColumnFit::Schedule);
        connect(model, &QAbstractItemModel::rowsRemoved, this, &HvColumnFit::Schedule);
        connect(model, &QAbstractItemModel::columnsInserted, this, &HvColumnFit::Schedule);
        connect(model, &QAbstractItemModel::modelReset, this, &HvColumnFit::Schedule);
        connect(model, &QAbstractItemModel::layoutChanged, this, &HvColumnFit::Schedule);
        connect(model, &QAbstractItemModel::dataChanged, this, &HvColumnFit::Schedule);
        connect(model, &QAbstractItemModel::headerDataChanged, this, &HvColumnFit::Schedule);
    }
    // The view's filter catches Show events, and the viewport's filter catches resizes and tool
    // tips.
    view->installEventFilter(this);
    viewport_->installEventFilter(this);
    Fit();
}

QHeaderView* HvColumnFit::Header() const {
    if (auto* tree = qobject_cast<QTreeView*>(view_)) return tree->header();
    if (auto* table = qobject_cast<QTableView*>(view_)) return table->horizontalHeader();
    return nullptr;
}

// Content-driven width is capped at 40 average characters of the view's font.
int HvColumnFit::MaxCellWidth() const { return view_->fontMetrics().averageCharWidth() * 40; }

// Returns the width the style needs for the section's text and icon. The sort arrow is counted
// whenever sorting is possible, so the column need not widen once it is sorted.
int HvColumnFit::HeaderWidth(int column) const {
    QHeaderView* header = Header();
    QStyleOptionHeader option;
    option.initFrom(header);
    option.section = column;
    option.text = header->model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    option.icon = header->model()->headerData(column, Qt::Horizontal, Qt::DecorationRole).value<QIcon>();
    // Room for the sort arrow once the user sorts by the column.
    if (header->sectionsClickable() || header->isSortIndicatorShown())
        option.sortIndicator = QStyleOptionHeader::SortDown;
    return header->style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), header).width();
}

int HvColumnFit::CellWidth(int column) const { return view_->sizeHintForColumn(column); }

// Merges bursts of signals: any number of calls before the event loop runs produce one Fit.
// pending_ is cleared before Fit, so calls made during Fit queue a new one.
void HvColumnFit::Schedule() {
    if (pending_) return;
    pending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            pending_ = false;
            Fit();
        },
        Qt::QueuedConnection);
}

void HvColumnFit::Fit() {
    QHeaderView* header = Header();
    // A list nobody sees (a page's hidden copy of a table) is left alone until it shows.
    if (!header || !header->model() || !view_->isVisible()) return;
    const int count = header->count();
    // wanted stays -1 for hidden, fixed, ResizeToContents and Stretch columns, which are never
    // resized here; the visible ones still add their current size to total.
    std::vector<int> wanted(std::size_t(count), -1);
    int total = 0, last = -1;
    for (int c = 0; c < count; ++c) {
        if (header->isSectionHidden(c)) continue;
        last = c;
        const QHeaderView::ResizeMode mode = header->sectionResizeMode(c);
        if (fixed_.contains(c) || mode == QHeaderView::ResizeToContents || mode == QHeaderView::Stretch) {
            total += header->sectionSize(c);
            continue;
        }
        // Header text always fits, while cell content is capped. For example, a header of 80 px,
        // content of 500 px and a cap of 280 px (7 px × 40) give 280.
        wanted[std::size_t(c)] = std::max(HeaderWidth(c), std::min(CellWidth(c), MaxCellWidth()));
        total += wanted[std::size_t(c)];
    }
    fitting_ = true;
    // The last column takes the room left over, unless the columns need more than there is.
    const bool stretch = stretchLast_ && total <= view_->viewport()->width();
    header->setStretchLastSection(stretch);
    for (int c = 0; c < count; ++c)
        if (wanted[std::size_t(c)] >= 0 && !(stretch && c == last)) header->resizeSection(c, wanted[std::size_t(c)]);
    fitting_ = false;
}

bool HvColumnFit::eventFilter(QObject* watched, QEvent* event) {
    // Fit returns early while the view is hidden, so showing the view runs the fit that was put
    // off.
    if (watched == view_ && event->type() == QEvent::Show) Schedule();
    // Past here the viewport's events: tool tips and resizes.
    if (watched != viewport_) return false;
    // Viewport width matters to Fit only through the stretch decision, so resizes refit only when
    // stretchLast_ is set.
    if (event->type() == QEvent::Resize && stretchLast_) Schedule();
    if (event->type() != QEvent::ToolTip) return false;
    const auto* help = static_cast<QHelpEvent*>(event);
    const QModelIndex index = view_->indexAt(help->pos());
    // A cell with a tool tip of its own keeps it.
    if (!index.isValid() || index.data(Qt::ToolTipRole).isValid()) return false;
    const QString text = index.data(Qt::DisplayRole).toString();
    const QRect cell = view_->visualRect(index);
    // When the text already fits its cell, any open tip is hidden and the event is consumed, so
    // the view shows none.
    if (text.isEmpty() || view_->sizeHintForIndex(index).width() <= cell.width()) {
        QToolTip::hideText();
        return true;
    }
    // Passing the cell's rectangle keeps the tip up while the pointer stays inside that cell.
    QToolTip::showText(help->globalPos(), text, view_->viewport(), cell);
    return true;
}
