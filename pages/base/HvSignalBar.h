// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Draws a list cell that holds a signal as a bar along the foot of its number. The device gives the
// signal in percent ("57", "57%") or in dBm (negative; -100 dBm and below is empty, -50 dBm
// and above full). A cell without a number is drawn as text only.
#include <QStyledItemDelegate>

#include <optional>

class HvSignalBar : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static std::optional<int> Percent(const QString& text);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
