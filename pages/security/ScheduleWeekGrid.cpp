// SPDX-License-Identifier: GPL-3.0-or-later
#include "ScheduleWeekGrid.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStringList>
#include <QToolTip>

#include <algorithm>

namespace {
// Indexed by day with 0 = Sunday, as in the Coverage bit layout. Cover also looks for these
// three-letter names inside the device's day text.
const char* const kDayNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
// These are pixel sizes: the day-label column to the left of the grid, the hour-label strip above
// it, and one legend line for each lane.
constexpr int kLabelWidth = 34;
constexpr int kHeaderHeight = 16;
constexpr int kLegendLine = 18;

// Formats minutes since midnight as zero-padded hh:mm, so 545 gives "09:05". A run that ends at
// midnight passes 1440, which gives "24:00".
QString Clock(int minute) {
    return QStringLiteral("%1:%2").arg(minute / 60, 2, 10, QChar(u'0')).arg(minute % 60, 2, 10, QChar(u'0'));
}
}  // namespace

namespace ScheduleWeek {

Coverage Cover(unsigned days, bool allDay, int start, int end, bool overnight) {
    Coverage on;
    // The range is half-open, from <= m < to. The day % kDays wraps Saturday's overnight part onto
    // Sunday: day 6 + 1 = 7 becomes 0, so those bits land at Sunday's first minutes.
    auto fill = [&on](int day, int from, int to) {
        for (int m = from; m < to; ++m)
            on.set(std::size_t((day % kDays) * kDayMinutes + m));
    };
    for (int d = 0; d < kDays; ++d) {
        if (!(days & (1u << d))) continue;
        // The all-day case wins over overnight, and start and end are ignored in it.
        if (allDay) {
            fill(d, 0, kDayMinutes);
        } else if (overnight) {
            // For example, Monday (d = 1) with start 1320 and end 360 fills Monday from 22:00 to
            // 24:00 and Tuesday from 00:00 to 06:00.
            fill(d, start, kDayMinutes);
            fill(d + 1, 0, end);
        } else if (start < end) {
            fill(d, start, end);
        }
    }
    return on;
}

int Minutes(const QString& hhmm) {
    const QStringList parts = hhmm.trimmed().split(u':');
    // The minute part must have exactly two characters, while the hour part may have one or more.
    // So "9:05" gives 545, "09:5" gives -1, and "24:00" fails the range check.
    if (parts.size() != 2 || parts[0].isEmpty() || parts[1].size() != 2) return -1;
    bool hourOk = false, minuteOk = false;
    const int hour = parts[0].toInt(&hourOk), minute = parts[1].toInt(&minuteOk);
    if (!hourOk || !minuteOk || hour < 0 || hour > 23 || minute < 0 || minute > 59) return -1;
    return hour * 60 + minute;
}

Coverage Cover(const QString& days, const QString& timeFrame, bool overnight) {
    // "All Week" sets all seven bits. Otherwise each day name found anywhere in the text sets its
    // bit, so "Mon,Wed" sets bits 1 and 3. Text with no known name leaves the mask at 0, and the
    // coverage is then empty.
    unsigned mask = 0;
    for (int d = 0; d < kDays; ++d)
        if (days == u"All Week" || days.contains(QLatin1String(kDayNames[d]))) mask |= 1u << d;
    if (timeFrame == u"All Day(s)") return Cover(mask, true, 0, 0, false);
    // The frame splits at its first '-'. A frame with no dash, or a half that Minutes rejects,
    // yields an empty Coverage with every bit clear.
    const int dash = int(timeFrame.indexOf(u'-'));
    const int start = dash < 0 ? -1 : Minutes(timeFrame.left(dash));
    const int end = dash < 0 ? -1 : Minutes(timeFrame.mid(dash + 1));
    if (start < 0 || end < 0) return {};
    return Cover(mask, false, start, end, overnight);
}

}  // namespace ScheduleWeek

using namespace ScheduleWeek;

ScheduleWeekGrid::ScheduleWeekGrid(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true);
    setAccessibleName(QStringLiteral("Week schedule"));
    // lanes_ is still empty here, so the description starts as the "No enabled rule" text.
    setAccessibleDescription(Describe());
}

// Describe depends on lanes_ and active_, so each setter rebuilds the accessible description. The
// size hints grow with the lane count, which is why geometry is also updated here.
void ScheduleWeekGrid::SetLanes(std::vector<Lane> lanes) {
    lanes_ = std::move(lanes);
    setAccessibleDescription(Describe());
    updateGeometry();
    update();
}

void ScheduleWeekGrid::SetActive(bool active) {
    active_ = active;
    setAccessibleDescription(Describe());
    update();
}

// For each lane, each day's 1440 bits are walked and every run of set minutes becomes "from-to". A
// run covering the whole day reads "all day". An overnight Monday rule from 22:00 to 06:00 reads
// "Mon 22:00-24:00; Tue 00:00-06:00". While inactive, only the labels are listed.
QString ScheduleWeekGrid::Describe() const {
    if (lanes_.empty()) return QStringLiteral("No enabled rule: every SSID is on all the time.");
    QStringList lanes;
    for (const Lane& lane : lanes_) {
        if (!active_) {
            lanes << lane.label;
            continue;
        }
        QStringList times;
        for (int d = 0; d < kDays; ++d) {
            QStringList spans;
            for (int m = 0; m < kDayMinutes;) {
                if (!lane.on.test(std::size_t(d * kDayMinutes + m))) {
                    ++m;
                    continue;
                }
                const int from = m;
                // This leaves m at the first minute that is off, or at kDayMinutes, so the outer
                // loop resumes after the run without testing it again.
                while (m < kDayMinutes && lane.on.test(std::size_t(d * kDayMinutes + m)))
                    ++m;
                spans << (from == 0 && m == kDayMinutes ? QStringLiteral("all day") : Clock(from) + u'-' + Clock(m));
            }
            if (!spans.isEmpty()) times << QString::fromLatin1(kDayNames[d]) + u' ' + spans.join(QStringLiteral(", "));
        }
        lanes << lane.label + QStringLiteral(" on ") +
                     (times.isEmpty() ? QStringLiteral("never") : times.join(QStringLiteral("; ")));
    }
    if (!active_)
        return QStringLiteral("The schedule is disabled: %1 on all the time.").arg(lanes.join(QStringLiteral(", ")));
    return QStringLiteral("When each scheduled SSID is on, off at other times. %1.")
        .arg(lanes.join(QStringLiteral(". ")));
}

bool ScheduleWeekGrid::IsOn(int lane, int day, int hour) const {
    // Out-of-range arguments return false instead of indexing the bitset. An hour counts as on if
    // any of its 60 minutes is set, so a rule ending at 09:01 marks the 9 o'clock cell.
    if (lane < 0 || lane >= int(lanes_.size()) || day < 0 || day >= kDays || hour < 0 || hour > 23) return false;
    const Coverage& on = lanes_[std::size_t(lane)].on;
    for (int m = hour * 60; m < hour * 60 + 60; ++m)
        if (on.test(std::size_t(day * kDayMinutes + m))) return true;
    return false;
}

QColor ScheduleWeekGrid::LaneColor(int index) {
    static const QColor colors[] = {QColor(0x2e, 0x7d, 0x32), QColor(0x15, 0x65, 0xc0), QColor(0xef, 0x6c, 0x00),
                                    QColor(0x6a, 0x1b, 0x9a)};
    // Indices above 3, and negative ones, are clamped, so the fifth and later SSIDs share the
    // fourth colour.
    return colors[std::size_t(std::clamp(index, 0, 3))];
}

QSize ScheduleWeekGrid::minimumSizeHint() const {
    // This reserves 9 px per hour and 14 px per day, against 14 px and 22 px in sizeHint. The
    // legend keeps at least one line for the "No enabled rule" note. With two lanes the minimum
    // height is 16 + 98 + 8 + 36 = 158.
    return {kLabelWidth + 24 * 9, kHeaderHeight + kDays * 14 + 8 + kLegendLine * std::max<int>(1, int(lanes_.size()))};
}

QSize ScheduleWeekGrid::sizeHint() const {
    return {kLabelWidth + 24 * 14, kHeaderHeight + kDays * 22 + 8 + kLegendLine * std::max<int>(1, int(lanes_.size()))};
}

QRect ScheduleWeekGrid::GridRect() const {
    // The 8 px here matches the gap paintEvent leaves between the grid and the legend. The grid's
    // height can drop to zero or below in a small widget, so the drawing code checks the size
    // first.
    const int legend = kLegendLine * std::max<int>(1, int(lanes_.size())) + 8;
    return QRect(kLabelWidth, kHeaderHeight, width() - kLabelWidth - 4, height() - kHeaderHeight - legend);
}

void ScheduleWeekGrid::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect grid = GridRect();
    // With less than 1 px per hour or per day, nothing is painted, not even the legend.
    if (grid.width() < 24 || grid.height() < kDays) return;
    const double hourWidth = grid.width() / 24.0;
    const double dayHeight = grid.height() / double(kDays);
    const QPalette& pal = palette();
    p.fillRect(grid, pal.base());

    // Lanes: each day row is shared by the SSIDs that have rules, one band each.
    const int lanes = int(lanes_.size());
    for (int l = 0; l < lanes; ++l) {
        const QColor color = active_ ? lanes_[std::size_t(l)].color : pal.color(QPalette::Disabled, QPalette::Text);
        for (int d = 0; d < kDays; ++d) {
            // Each day row keeps 2 px top and bottom, and the rest is split evenly between lanes.
            // With dayHeight 22 and two lanes, the bands are 9 px high at offsets 2 and 11. This
            // loop runs only when lanes > 0, so the division is never by zero.
            const double top = grid.top() + d * dayHeight + 2 + l * (dayHeight - 4) / lanes;
            const double height = (dayHeight - 4) / lanes;
            const Coverage& on = lanes_[std::size_t(l)].on;
            int m = 0;
            // Each run of consecutive on-minutes is filled as one rectangle, with x = minute *
            // hourWidth / 60.
            while (m < kDayMinutes) {
                if (!on.test(std::size_t(d * kDayMinutes + m))) {
                    ++m;
                    continue;
                }
                const int from = m;
                while (m < kDayMinutes && on.test(std::size_t(d * kDayMinutes + m)))
                    ++m;
                p.fillRect(QRectF(grid.left() + from * hourWidth / 60.0, top, (m - from) * hourWidth / 60.0, height),
                           color);
            }
        }
    }

    // Hour and day lines with their labels.
    p.setPen(pal.color(QPalette::Mid));
    for (int h = 0; h <= 24; ++h) {
        const int x = grid.left() + int(h * hourWidth);
        p.drawLine(x, grid.top(), x, grid.bottom());
    }
    for (int d = 0; d <= kDays; ++d) {
        const int y = grid.top() + int(d * dayHeight);
        p.drawLine(grid.left(), y, grid.right(), y);
    }
    p.setPen(pal.color(QPalette::WindowText));
    QFont small = font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    p.setFont(small);
    // Only every third hour gets a label, and each label gets a box three hours wide.
    for (int h = 0; h < 24; h += 3)
        p.drawText(QRectF(grid.left() + h * hourWidth, 0, hourWidth * 3, kHeaderHeight),
                   Qt::AlignLeft | Qt::AlignVCenter, QString::number(h));
    for (int d = 0; d < kDays; ++d)
        p.drawText(QRectF(0, grid.top() + d * dayHeight, kLabelWidth - 4, dayHeight), Qt::AlignRight | Qt::AlignVCenter,
                   QString::fromLatin1(kDayNames[d]));

    // Legend, or why there is nothing to show.
    int y = grid.bottom() + 8;
    // With no lanes, the note replaces the legend and painting stops here.
    if (lanes_.empty()) {
        p.drawText(QRect(grid.left(), y, grid.width(), kLegendLine), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("No enabled rule: every SSID is on all the time."));
        return;
    }
    for (const Lane& lane : lanes_) {
        p.fillRect(QRect(grid.left(), y + 4, 10, 10),
                   active_ ? lane.color : pal.color(QPalette::Disabled, QPalette::Text));
        const QString text = active_ ? lane.label + QStringLiteral(": on where filled, off elsewhere")
                                     : lane.label + QStringLiteral(": on all the time while the schedule is disabled");
        p.drawText(QRect(grid.left() + 16, y, grid.width() - 16, kLegendLine), Qt::AlignLeft | Qt::AlignVCenter,
                   p.fontMetrics().elidedText(text, Qt::ElideRight, grid.width() - 16));
        y += kLegendLine;
    }
}

QString ScheduleWeekGrid::DescribeAt(const QPoint& at) const {
    const QRect grid = GridRect();
    if (!grid.contains(at) || grid.width() < 24) return {};
    // Hour and day come from the point's share of the grid. They are clamped so the right and
    // bottom edge pixels still map to hour 23 and Saturday.
    const int hour = std::clamp(int((at.x() - grid.left()) * 24.0 / grid.width()), 0, 23);
    const int day = std::clamp(int((at.y() - grid.top()) * double(kDays) / grid.height()), 0, kDays - 1);
    QStringList on;
    for (int l = 0; l < int(lanes_.size()); ++l)
        if (IsOn(l, day, hour)) on << lanes_[std::size_t(l)].label;
    QString text =
        QString::fromLatin1(kDayNames[day]) + u' ' + Clock(hour * 60) + u'-' + Clock((hour + 1) * 60 % kDayMinutes);
    if (!active_) return text + QStringLiteral(": the schedule is disabled");
    return text + QStringLiteral(": ") +
           (on.isEmpty() ? QStringLiteral("no scheduled SSID on") : on.join(QStringLiteral(", ")));
}

bool ScheduleWeekGrid::event(QEvent* event) {
    // Tooltip events are handled here. An empty text, for a point outside the grid, hides any
    // tooltip shown, and returning true keeps QWidget from handling the event again.
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString text = DescribeAt(help->pos());
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, this);
        return true;
    }
    return QWidget::event(event);
}
