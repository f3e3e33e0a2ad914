#include "HvTrafficChart.h"

#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>

HvTrafficChart::HvTrafficChart(QWidget* parent)
    : QWidget(parent), chart_(new QChart), time_(new QValueAxis), packets_(new QValueAxis), bytes_(new QValueAxis) {
    chart_->setMargins(QMargins(2, 2, 2, 2));
    chart_->legend()->setAlignment(Qt::AlignBottom);
    time_->setTitleText(QStringLiteral("s"));
    time_->setLabelFormat(QStringLiteral("%d"));
    packets_->setTitleText(QStringLiteral("pkt/s"));
    packets_->setLabelFormat(QStringLiteral("%.0f"));
    bytes_->setTitleText(QStringLiteral("B/s"));
    bytes_->setLabelFormat(QStringLiteral("%.0f"));
    chart_->addAxis(time_, Qt::AlignBottom);
    chart_->addAxis(packets_, Qt::AlignLeft);
    chart_->addAxis(bytes_, Qt::AlignRight);
    const char* names[] = {"Tx packets/s", "Tx bytes/s", "Rx packets/s", "Rx bytes/s"};
    for (int i = 0; i < HvTraffic::CounterCount; ++i) {
        auto* s = new QLineSeries(chart_);
        s->setName(QString::fromLatin1(names[i]));
        chart_->addSeries(s);
        s->attachAxis(time_);
        s->attachAxis(i == HvTraffic::TxBytes || i == HvTraffic::RxBytes ? bytes_ : packets_);
        series_[i] = s;
    }
    FitAxes();
    auto* view = new QChartView(chart_, this);
    view->setRenderHint(QPainter::Antialiasing);
    // The chart is read as one picture with its description, not as a scrollable view.
    view->setFocusPolicy(Qt::NoFocus);
    setAccessibleName(QStringLiteral("Traffic chart"));
    setAccessibleDescription(Description());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
}

void HvTrafficChart::AddPoint(qint64 ms, const HvTrafficRate::Rates& rates) {
    for (int i = 0; i < HvTraffic::CounterCount; ++i) {
        series_[i]->append(double(ms) / 1000.0, rates[i]);
        if (series_[i]->count() > MaxPoints) series_[i]->removePoints(0, series_[i]->count() - MaxPoints);
    }
    FitAxes();
    setAccessibleDescription(Description());
}

QString HvTrafficChart::Description() const {
    const int points = int(series_[0]->count());
    if (points == 0) return QStringLiteral("Packets and bytes per second, sent and received: no rate read yet.");
    const auto last = [this](HvTraffic::Counter c) {
        return QString::number(qRound64(series_[c]->at(series_[c]->count() - 1).y()));
    };
    const double span = series_[0]->at(points - 1).x() - series_[0]->at(0).x();
    return QStringLiteral(
               "Packets and bytes per second over the last %1 s. Now sending %2 packets/s (%3 B/s), "
               "receiving %4 packets/s (%5 B/s).")
        .arg(qRound(span))
        .arg(last(HvTraffic::TxPackets), last(HvTraffic::TxBytes), last(HvTraffic::RxPackets),
             last(HvTraffic::RxBytes));
}

void HvTrafficChart::FitAxes() {
    double first = 0, last = 10, packets = 10, bytes = 1000;
    if (series_[0]->count() > 0) {
        first = series_[0]->at(0).x();
        last = std::max(first + 10, series_[0]->at(series_[0]->count() - 1).x());
    }
    for (int i = 0; i < HvTraffic::CounterCount; ++i) {
        double& top = i == HvTraffic::TxBytes || i == HvTraffic::RxBytes ? bytes : packets;
        for (const QPointF& p : series_[i]->points())
            top = std::max(top, p.y() * 1.1);
    }
    time_->setRange(first, last);
    packets_->setRange(0, packets);
    bytes_->setRange(0, bytes);
}
