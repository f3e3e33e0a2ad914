// SPDX-License-Identifier: GPL-3.0-or-later
#include "HvSignalBar.h"

#include <QPainter>

#include <algorithm>

std::optional<int> HvSignalBar::Percent(const QString& text) {
    QString number = text.trimmed();
    if (number.endsWith(u'%')) number.chop(1);
    bool ok = false;
    const int value = number.toInt(&ok);
    if (!ok) return std::nullopt;
    // Negative values are dBm, mapped linearly: -100 gives 0, -75 gives 50, -50 gives 100; -40
    // gives 120 and is clamped to 100, as is any percent above 100.
    return std::clamp(value < 0 ? 2 * (value + 100) : value, 0, 100);
}

void HvSignalBar::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QStyledItemDelegate::paint(painter, option, index);
    if (const auto percent = Percent(index.data().toString())) {
        // A strip 3 pixels high, 2 pixels in from the cell's sides and foot; the whole strip is
        // first filled as the empty track.
        QRect bar = option.rect.adjusted(2, option.rect.height() - 5, -2, -2);
        painter->save();
        painter->fillRect(bar, option.palette.color(QPalette::Midlight));
        bar.setWidth(bar.width() * *percent / 100);
        const QColor fill = *percent >= 60   ? QColor(0x3c, 0xa0, 0x3c)
                            : *percent >= 30 ? QColor(0xd8, 0xa0, 0x20)
                                             : QColor(0xc8, 0x40, 0x30);
        painter->fillRect(bar, fill);
        painter->restore();
    }
}
