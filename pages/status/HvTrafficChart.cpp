// SPDX-License-Identifier: GPL-3.0-or-later
#include "HvTrafficChart.h"

#include <QChart>
#include <QChartView>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineSeries>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace {

// Only the two byte counters use the byte axis and its unit.
bool IsBytes(int counter) { return counter == HvTraffic::TxBytes || counter == HvTraffic::RxBytes; }

// Works in the axis's unit, and a max below one unit is raised to one. Max 730 B/s in unit 1 gives
// step RoundStep(146) = 200 and ceil(3.65) + 1 = 5 ticks, so the axis runs 0 to 800. The small
// subtraction keeps an exact multiple such as 800 from gaining a tick.
HvAxisScale ScaleOf(double max, double unit, const QString& title) {
    HvAxisScale scale;
    scale.unit = unit;
    scale.title = title;
    const double top = std::max(max / unit, 1.0);
    scale.step = HvTrafficChart::RoundStep(top / 5);
    scale.ticks = int(std::ceil(top / scale.step - 1e-9)) + 1;
    return scale;
}

}  // namespace

HvTrafficChart::HvTrafficChart(QWidget* parent)
    : QWidget(parent),
      chart_(new QChart),
      time_(new QValueAxis),
      packets_(new QValueAxis),
      bytes_(new QValueAxis),
      waiting_(new QLabel(QStringLiteral("Waiting for the first two samples"), this)) {
    FollowPalette();
    chart_->setMargins(QMargins(2, 2, 2, 2));
    chart_->legend()->setAlignment(Qt::AlignBottom);
    time_->setTitleText(QStringLiteral("s"));
    time_->setLabelFormat(QStringLiteral("%d"));
    // Dynamic ticks anchored at 0 fall on whole multiples of the interval that FitAxes sets,
    // wherever the time range starts.
    time_->setTickType(QValueAxis::TicksDynamic);
    time_->setTickAnchor(0);
    packets_->setLabelFormat(QStringLiteral("%d"));
    bytes_->setLabelFormat(QStringLiteral("%d"));
    // One grid is enough: the byte axis's ticks need not meet the packet axis's.
    bytes_->setGridLineVisible(false);
    chart_->addAxis(time_, Qt::AlignBottom);
    chart_->addAxis(packets_, Qt::AlignLeft);
    chart_->addAxis(bytes_, Qt::AlignRight);
    // In HvTraffic::Counter order, so index i is the series of counter i.
    const char* names[] = {"Tx packets/s", "Tx bytes/s", "Rx packets/s", "Rx bytes/s"};
    for (int i = 0; i < HvTraffic::CounterCount; ++i) {
        auto* s = new QLineSeries(chart_);
        s->setName(QString::fromLatin1(names[i]));
        chart_->addSeries(s);
        s->attachAxis(time_);
        s->attachAxis(IsBytes(i) ? bytes_ : packets_);
        series_[i] = s;
    }
    // With no points this gives 0 to 10 s, both value axes 0 to 1, and the waiting note shown.
    FitAxes();
    auto* view = new QChartView(chart_, this);
    view->setRenderHint(QPainter::Antialiasing);
    // The chart is read as one picture with its description, not as a scrollable view.
    view->setFocusPolicy(Qt::NoFocus);
    setAccessibleName(QStringLiteral("Traffic chart"));
    setAccessibleDescription(Description());
    waiting_->setObjectName(QStringLiteral("WaitingNote"));
    waiting_->setAlignment(Qt::AlignCenter);
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view, 0, 0);
    layout->addWidget(waiting_, 0, 0, Qt::AlignCenter);
    waiting_->raise();
}

// Spans up to 1, and NaN, give 1. Otherwise the first of 1, 2 and 5 times the span's decade that
// reaches the span wins, else ten times the decade: 146 gives 200 and 600 gives 1000. The
// tolerance keeps an already round span such as 200 where it is.
double HvTrafficChart::RoundStep(double span) {
    if (!(span > 1)) return 1;
    const double power = std::pow(10.0, std::floor(std::log10(span)));
    for (const double m : {1.0, 2.0, 5.0})
        if (span <= m * power * (1 + 1e-9)) return m * power;
    return 10 * power;
}

HvAxisScale HvTrafficChart::PacketScale(double max) { return ScaleOf(max, 1, QStringLiteral("pkt/s")); }

// Units are tried from the largest. 12,000 B/s is 12 kB, which is at least five, so the axis reads
// kB/s with step RoundStep(2.4) = 5 and top 15. 4,200 B/s is under five kB and stays in B/s.
HvAxisScale HvTrafficChart::ByteScale(double max) {
    struct Unit {
        double size;
        const char* title;
    };
    static const Unit units[] = {{1e9, "GB/s"}, {1e6, "MB/s"}, {1e3, "kB/s"}};
    for (const Unit& u : units)
        if (max / u.size >= 5) return ScaleOf(max, u.size, QString::fromLatin1(u.title));
    return ScaleOf(max, 1, QStringLiteral("B/s"));
}

// Each call appends to all four lists at once, so points_[0] stands for the others' times and
// length. Past MaxPoints the oldest points are removed.
void HvTrafficChart::AddPoint(qint64 ms, const HvTrafficRate::Rates& rates) {
    for (int i = 0; i < HvTraffic::CounterCount; ++i) {
        points_[i].append(QPointF(double(ms) / 1000.0, rates[i]));
        if (points_[i].size() > MaxPoints) points_[i].remove(0, points_[i].size() - MaxPoints);
    }
    FitAxes();
    setAccessibleDescription(Description());
}

// Rates are rounded, and bytes are given in B/s, because points_ keeps them unscaled whatever unit
// the axis shows.
QString HvTrafficChart::Description() const {
    const auto& first = points_[0];
    if (first.isEmpty()) return QStringLiteral("Packets and bytes per second, sent and received: no rate read yet.");
    const auto last = [this](HvTraffic::Counter c) { return QString::number(qRound64(points_[c].last().y())); };
    const double span = first.last().x() - first.first().x();
    return QStringLiteral(
               "Packets and bytes per second over the last %1 s. Now sending %2 packets/s (%3 B/s), "
               "receiving %4 packets/s (%5 B/s).")
        .arg(qRound(span))
        .arg(last(HvTraffic::TxPackets), last(HvTraffic::TxBytes), last(HvTraffic::RxPackets),
             last(HvTraffic::RxBytes));
}

// The time axis spans the kept points but is at least 10 s wide; 3 s to 62 s gives ticks every
// RoundStep(59 / 6) = 10 s. Each value axis fits the highest point of its two series. Byte series
// are divided by the chosen unit before they replace the shown points.
void HvTrafficChart::FitAxes() {
    double first = 0, last = 10, packets = 0, bytes = 0;
    if (!points_[0].isEmpty()) {
        first = points_[0].first().x();
        last = std::max(first + 10, points_[0].last().x());
    }
    for (int i = 0; i < HvTraffic::CounterCount; ++i)
        for (const QPointF& p : points_[i])
            (IsBytes(i) ? bytes : packets) = std::max(IsBytes(i) ? bytes : packets, p.y());
    time_->setRange(first, last);
    time_->setTickInterval(RoundStep((last - first) / 6));
    const HvAxisScale packetScale = PacketScale(packets);
    const HvAxisScale byteScale = ByteScale(bytes);
    for (const auto& [axis, scale] : {std::pair{packets_, packetScale}, std::pair{bytes_, byteScale}}) {
        axis->setTitleText(scale.title);
        axis->setRange(0, scale.Top());
        axis->setTickCount(scale.ticks);
    }
    for (int i = 0; i < HvTraffic::CounterCount; ++i) {
        QList<QPointF> shown = points_[i];
        if (IsBytes(i))
            for (QPointF& p : shown)
                p.setY(p.y() / byteScale.unit);
        series_[i]->replace(shown);
    }
    waiting_->setVisible(points_[0].isEmpty());
}

void HvTrafficChart::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) FollowPalette();
}

// A window lightness below 128 counts as dark. The theme is set only when it changes, since a new
// theme restyles the whole chart.
void HvTrafficChart::FollowPalette() {
    const bool dark = palette().color(QPalette::Window).lightness() < 128;
    const QChart::ChartTheme theme = dark ? QChart::ChartThemeDark : QChart::ChartThemeLight;
    if (chart_->theme() != theme) chart_->setTheme(theme);
    chart_->setBackgroundBrush(palette().brush(QPalette::Window));
}
