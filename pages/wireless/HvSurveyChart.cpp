// SPDX-License-Identifier: GPL-3.0-or-later
#include "HvSurveyChart.h"

#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QPainter>
#include <QScatterSeries>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QValueAxis>

#include <algorithm>

namespace {

// The number of the signal column over a bar as long as the signal is strong.
class SignalBar : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        bool number = false;
        const int dbm = opt.text.toInt(&number);
        // Text that is not a number, such as a header or an empty cell, is painted the default
        // way.
        if (!number) return QStyledItemDelegate::paint(painter, option, index);
        const QString text = opt.text;
        // The item is drawn with no text, which paints the background and the selection; the
        // number is then drawn over the bar.
        opt.text.clear();
        QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
        const double fraction = HvSurveyChart::SignalFraction(dbm);
        QRect bar = opt.rect.adjusted(2, 3, -2, -3);
        // Example: -65 dBm gives fraction 0.5, so the bar fills half the cell and is yellow, being
        // above 0.3 but not above 0.55.
        bar.setWidth(int(bar.width() * fraction));
        const QColor color = fraction > 0.55  ? QColor(60, 170, 60)
                             : fraction > 0.3 ? QColor(220, 170, 40)
                                              : QColor(210, 70, 60);
        painter->save();
        // The fill uses alpha 150 of 255, so the selection background stays visible beneath the
        // bar.
        painter->fillRect(bar, QColor(color.red(), color.green(), color.blue(), 150));
        painter->setPen(
            opt.palette.color(opt.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
        painter->drawText(opt.rect.adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignRight, text);
        painter->restore();
    }
};

}  // namespace

namespace {
// A chart in the colours of its view's palette, light or dark.
void FollowPalette(QChart* chart, const QWidget* view) {
    // A window colour with lightness below 128 (of 255) counts as dark and selects the dark chart
    // theme.
    const bool dark = view->palette().color(QPalette::Window).lightness() < 128;
    chart->setTheme(dark ? QChart::ChartThemeDark : QChart::ChartThemeLight);
    chart->setBackgroundBrush(view->palette().brush(QPalette::Window));
}
}  // namespace

HvSurveyChart::HvSurveyChart(QChartView* view) : view_(view) {
    view_->setRenderHint(QPainter::Antialiasing);
    // The view holds an empty titled chart until the first Show replaces it.
    view_->setChart(new QChart);
    FollowPalette(view_->chart(), view_);
    view_->chart()->setTitle(QStringLiteral("Networks per channel"));
    view_->setAccessibleName(QStringLiteral("Networks per channel"));
    view_->setAccessibleDescription(QStringLiteral("No site survey shown yet."));
}

// Examples: -65 gives 35/70 = 0.5; -20 gives 80/70, clamped to 1; -110 gives a negative value,
// clamped to 0.
double HvSurveyChart::SignalFraction(int dbm) { return std::clamp((dbm + 100) / 70.0, 0.0, 1.0); }

// Tries 1, 2, 5, 10, 20, 50 and so on, returning the first step for which ceil((most+1)/step) is
// at most five. Example: most 12 needs 13 steps of 1 and 7 of 2, but 3 of 5, so 5 is returned.
int HvSurveyChart::CountStep(int most) {
    for (int power = 1;; power *= 10)
        for (const int m : {1, 2, 5})
            if ((most + 1 + m * power - 1) / (m * power) <= 5) return m * power;
}

void HvSurveyChart::ShowSignalBars(QTreeWidget* list, int column) {
    list->setItemDelegateForColumn(column, new SignalBar(list));
}

void HvSurveyChart::Show(const QTreeWidget* survey, const QStringList& channels, const QString& inUse,
                         const QString& band) {
    channels_.clear();
    inUse_ = inUse;
    // Every band channel gets an entry first, so channels with no networks still get a bar of
    // zero.
    for (const QString& c : channels)
        channels_[c.toInt()] = {};
    for (int i = 0; i < survey->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = survey->topLevelItem(i);
        auto it = channels_.find(row->text(0).toInt());
        // Rows whose channel is not among the band's channels are not counted.
        if (it == channels_.end()) continue;  // another band's channel
        const int signal = row->text(1).toInt();
        Channel& c = it->second;
        // The first network sets strongest outright, because the starting 0 is higher than any
        // real dBm reading. Example: -70 then -55 leaves -55.
        c.strongest = c.networks == 0 ? signal : std::max(c.strongest, signal);
        ++c.networks;
    }

    auto* chart = new QChart;
    FollowPalette(chart, view_);
    chart->setTitle(QStringLiteral("Networks per channel, %1; channel in use: %2")
                        .arg(band, inUse.isEmpty() ? QStringLiteral("-") : inUse));
    auto* found = new QBarSet(QStringLiteral("Networks"));
    found->setSelectedColor(QColor(230, 120, 30));
    auto* strongest = new QScatterSeries;
    strongest->setName(QStringLiteral("Strongest signal (dBm)"));
    strongest->setMarkerSize(9);
    QStringList categories;
    // most starts at 1 so an empty survey still gets a count axis of 0 to 2.
    int index = 0, most = 1;
    for (const QString& label : channels) {
        const Channel& c = channels_[label.toInt()];
        categories << label;
        *found << c.networks;
        // The bar of the channel in use is selected, which paints it in the set's selected colour.
        if (label == inUse) found->selectBar(index);
        // A marker is added only where something was heard, so no point is drawn at the
        // placeholder 0.
        if (c.networks > 0) strongest->append(index, c.strongest);
        most = std::max(most, c.networks);
        ++index;
    }
    auto* bars = new QBarSeries;
    bars->append(found);
    chart->addSeries(bars);
    chart->addSeries(strongest);
    auto* x = new QBarCategoryAxis;
    x->append(categories);
    auto* count = new QValueAxis;
    const int step = CountStep(most);
    // Example: most 12 with step 5 gives 3 steps, a range of 0 to 15 and 4 ticks, so the top tick
    // sits above the largest count.
    const int steps = (most + 1 + step - 1) / step;
    count->setRange(0, steps * step);
    count->setTickCount(steps + 1);
    count->setLabelFormat(QStringLiteral("%d"));
    auto* dbm = new QValueAxis;
    dbm->setRange(-100, -20);
    dbm->setLabelFormat(QStringLiteral("%d"));
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(count, Qt::AlignLeft);
    chart->addAxis(dbm, Qt::AlignRight);
    bars->attachAxis(x);
    bars->attachAxis(count);
    strongest->attachAxis(x);
    strongest->attachAxis(dbm);
    chart->legend()->setAlignment(Qt::AlignBottom);
    QChart* old = view_->chart();
    view_->setChart(chart);
    // QChartView releases ownership of a replaced chart, so the old one is deleted here once the
    // new one is shown.
    delete old;
    view_->setAccessibleDescription(Description(channels, band));
}

QString HvSurveyChart::Description(const QStringList& channels, const QString& band) const {
    QStringList heard;
    for (const QString& label : channels) {
        // at finds every label because Show created an entry for each channel before calling this.
        const Channel& c = channels_.at(label.toInt());
        if (c.networks > 0)
            heard << QStringLiteral("channel %1: %2 network%3, strongest %4 dBm")
                         .arg(label)
                         .arg(c.networks)
                         .arg(c.networks == 1 ? "" : "s")
                         .arg(c.strongest);
    }
    // The description says "none" for a missing channel in use, where the chart title shows "-".
    return QStringLiteral("Site survey of the %1 band, channel in use: %2. %3.")
        .arg(band, inUse_.isEmpty() ? QStringLiteral("none") : inUse_,
             heard.isEmpty() ? QStringLiteral("No network found") : heard.join(QStringLiteral("; ")));
}
