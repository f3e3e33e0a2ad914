// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Helps choose a channel from a site survey: a chart of the networks found on each channel
// of the band with the strongest signal heard there, the channel in use marked; and signal
// bars in the survey lists beside the numbers.
#include <QString>
#include <QStringList>

#include <map>

class QChartView;
class QTreeWidget;

class HvSurveyChart {
public:
    struct Channel {
        int networks = 0;
        int strongest = 0;  // dBm; 0 when nothing was heard
    };

    explicit HvSurveyChart(QChartView* view);

    // The rows of a survey list (channel in column 0, signal in column 1) over the band's
    // channels; `inUse` is marked.
    void Show(const QTreeWidget* survey, const QStringList& channels, const QString& inUse, const QString& band);
    // What the chart shows, by channel.
    const std::map<int, Channel>& Channels() const { return channels_; }
    QString InUse() const { return inUse_; }

    // Paints the signal column (dBm) of a list as a bar behind its number.
    static void ShowSignalBars(QTreeWidget* list, int column);
    // How full a signal's bar is: 0 at -100 dBm or weaker, 1 at -30 dBm or stronger.
    static double SignalFraction(int dbm);
    // The step between the network count's ticks (1, 2 or 5 times a power of ten): at most five
    // steps reach above the largest count, so every tick is a whole number.
    static int CountStep(int most);

private:
    // What the chart shows, for a screen reader: the channels where networks were heard.
    QString Description(const QStringList& channels, const QString& band) const;

    QChartView* view_;
    std::map<int, Channel> channels_;
    QString inUse_;
};
