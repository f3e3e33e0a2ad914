#pragma once
// A small live chart of a port's traffic: packets per second (left axis) and bytes per
// second (right axis), transmit and receive, over the last points read.
#include "HvTrafficRate.h"

#include <QWidget>

#include <array>

class QChart;
class QLineSeries;
class QValueAxis;

class HvTrafficChart : public QWidget {
    Q_OBJECT
public:
    explicit HvTrafficChart(QWidget* parent = nullptr);

    // How many points the chart keeps.
    static constexpr int MaxPoints = 60;

    // A point at ms since the page opened.
    void AddPoint(qint64 ms, const HvTrafficRate::Rates& rates);
    const QLineSeries* Series(HvTraffic::Counter counter) const { return series_[counter]; }

    // What the chart shows, as its accessible description says it.
    QString Description() const;

private:
    void FitAxes();

    QChart* chart_;
    QValueAxis* time_;
    QValueAxis* packets_;
    QValueAxis* bytes_;
    std::array<QLineSeries*, HvTraffic::CounterCount> series_{};
};
