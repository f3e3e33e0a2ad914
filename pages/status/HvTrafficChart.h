// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A small live chart of a port's traffic: packets per second (left axis) and bytes per
// second (right axis, in B/s, kB/s or MB/s), transmit and receive, over the last points read.
// Axes carry round ticks (1, 2 or 5 times a power of ten) as whole numbers; until two reads
// give a first rate the chart says that it waits for them. Its colours follow the palette.
#include "HvTrafficRate.h"

#include <QList>
#include <QPointF>
#include <QString>
#include <QWidget>

#include <array>

class QChart;
class QLabel;
class QLineSeries;
class QValueAxis;

// A value axis from zero: its unit, the step between ticks in that unit and how many ticks.
struct HvAxisScale {
    double unit = 1;
    QString title;
    double step = 1;
    int ticks = 2;
    double Top() const { return step * (ticks - 1); }
};

class HvTrafficChart : public QWidget {
    Q_OBJECT
public:
    explicit HvTrafficChart(QWidget* parent = nullptr);

    // How many points the chart keeps.
    static constexpr int MaxPoints = 60;

    // A point at ms since the page opened.
    void AddPoint(qint64 ms, const HvTrafficRate::Rates& rates);
    // The points as shown: packets per second, bytes per second in the byte axis's unit.
    const QLineSeries* Series(HvTraffic::Counter counter) const { return series_[counter]; }
    const QValueAxis* PacketAxis() const { return packets_; }
    const QValueAxis* ByteAxis() const { return bytes_; }
    const QValueAxis* TimeAxis() const { return time_; }
    const QChart* Chart() const { return chart_; }

    // The smallest of 1, 2, 5 times a power of ten (at least 1) no smaller than span.
    static double RoundStep(double span);
    // Zero to at least max in about five round steps.
    static HvAxisScale PacketScale(double max);
    // The same in the largest byte unit that keeps at least five whole units below the top.
    static HvAxisScale ByteScale(double max);

protected:
    void changeEvent(QEvent* event) override;

    // What the chart shows, as its accessible description says it.
    QString Description() const;

private:
    void FitAxes();
    void FollowPalette();

    QChart* chart_;
    QValueAxis* time_;
    QValueAxis* packets_;
    QValueAxis* bytes_;
    QLabel* waiting_;
    std::array<QLineSeries*, HvTraffic::CounterCount> series_{};
    std::array<QList<QPointF>, HvTraffic::CounterCount> points_{};  // as read, bytes in B/s
};
