// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The week of a wireless schedule at a glance: seven days of 24 hours, one lane a day for
// each SSID, filled where a rule keeps that SSID on. Also the arithmetic of rules that
// the page needs to see whether two rules overlap.
#include <QColor>
#include <QString>
#include <QWidget>

#include <bitset>
#include <vector>

namespace ScheduleWeek {
constexpr int kDays = 7;
constexpr int kDayMinutes = 24 * 60;
// Minute m of day d (0 = Sunday) is bit d * kDayMinutes + m.
using Coverage = std::bitset<kDays * kDayMinutes>;

// The minutes a rule keeps its SSID on: on each day of `days` (bit d = day d), the whole day,
// or from `start` to `end` (minutes since midnight), across midnight into the next day when
// overnight. Nothing for a time frame that is empty.
Coverage Cover(unsigned days, bool allDay, int start, int end, bool overnight);
// The same from the texts the device lists: "All Week" or day names ("Mon,Wed"), and
// "All Day(s)" or "hh:mm-hh:mm". Nothing for a text that is not understood.
Coverage Cover(const QString& days, const QString& timeFrame, bool overnight);
// "hh:mm" (or "h:mm") as minutes since midnight; -1 for anything else.
int Minutes(const QString& hhmm);
}  // namespace ScheduleWeek

class ScheduleWeekGrid : public QWidget {
    Q_OBJECT
public:
    struct Lane {
        QString label;
        QColor color;
        ScheduleWeek::Coverage on;
    };

    explicit ScheduleWeekGrid(QWidget* parent = nullptr);

    void SetLanes(std::vector<Lane> lanes);
    const std::vector<Lane>& Lanes() const { return lanes_; }
    // Off: the schedule switches nothing, the lanes are drawn in grey with a note.
    void SetActive(bool active);
    bool Active() const { return active_; }
    // Whether lane `lane` is on at some minute of that hour.
    bool IsOn(int lane, int day, int hour) const;
    // What the whole grid shows, as its accessible description says it: each SSID's times by day.
    QString Describe() const;
    // What the grid says about the hour under a point, as its tooltip shows it.
    QString DescribeAt(const QPoint& at) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Distinct colours for lanes, by SSID index.
    static QColor LaneColor(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    QRect GridRect() const;

    std::vector<Lane> lanes_;
    bool active_ = true;
};
