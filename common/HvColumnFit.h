// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Keeps a list view's columns as wide as their header and their contents, up to a limit;
// a longer cell is elided and shows its whole text as tool tip. Columns follow every change
// of the rows; a column the user widened or narrowed keeps the user's width, and one that was
// zero wide when fitting began (a column the page hides) stays so.
#include <QObject>

#include <QSet>

class QAbstractItemView;
class QHeaderView;
class QWidget;

class HvColumnFit : public QObject {
    Q_OBJECT
public:
    // Fits the columns of view from now on (once per view; a second call does nothing).
    static HvColumnFit* Attach(QAbstractItemView* view);

    // The widest a column grows for its cells (its header text always fits).
    int MaxCellWidth() const;
    // Fits now instead of after the current event (a list that is not shown waits until it is).
    void Fit();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit HvColumnFit(QAbstractItemView* view);
    void Schedule();
    QHeaderView* Header() const;
    int HeaderWidth(int column) const;
    int CellWidth(int column) const;

    QAbstractItemView* view_;
    QWidget* viewport_;
    QSet<int> fixed_;
    bool stretchLast_ = false;
    bool pending_ = false;
    bool fitting_ = false;
};
