// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the Ethernet and WLAN statistics pages share: a read of the port's counters into
// read-only fields, a clear command, and a live chart of the traffic fed by every read, with
// reads every two seconds while "Auto refresh" is on. Reads and clears go out asynchronously,
// so a silent device never freezes the window; the buttons wait meanwhile.
#include "HvPage.h"
#include "HvTrafficRate.h"

#include <QElapsedTimer>
#include <QTimer>

#include <array>
#include <functional>
#include <memory>
#include <vector>

struct HvSNMPError;
struct HvSNMPVarDef;
class HvSNMPRequest2Edits;
class HvTrafficChart;
class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLineEdit;

class HvStatsPage : public HvPage {
    Q_OBJECT
public:
    ~HvStatsPage() override;

    // Interval of the automatic reads (tests shorten it).
    static inline int AutoRefreshMs = 2000;

protected:
    HvStatsPage(QWidget* parent, const char* objectName, const QString& title);

    struct Parts {
        const HvSNMPVarDef* counterVars;
        std::vector<QLineEdit*> fields;                      // one per counter item, in item order
        std::array<int, HvTraffic::CounterCount> rateItems;  // the counters the chart shows
        const HvSNMPVarDef* clearVars;
        QComboBox* clearCombo;
        int clearTimeout;
        QAbstractButton* refresh;
        QAbstractButton* clear;
        QCheckBox* autoRefresh;
        HvTrafficChart* chart;
    };
    // Builds both requests and binds them; the counters are not read yet.
    void SetUp(const Parts& parts);

    // Reads the counters. The status line shows the outcome: okText or errorText, or the
    // request's own line for an empty text; nothing at all with quiet (the page shows its
    // text later). Then done.
    void ReadCounters(const QString& okText, const QString& errorText, std::function<void(bool ok)> done = {},
                      bool quiet = false);
    // Writes "clear"; every field shows "0" only when the device confirmed.
    void ClearCounters(const QString& okText, const QString& errorText);

    // Enables or disables Refresh and Clear for work of the page's own (a pause).
    void HoldButtons(bool hold);

private:
    void AutoRefreshTick();
    void CountersRead(const HvSNMPError& e);
    void UpdateButtons();
    bool Working() const;

    Parts parts_{};
    std::unique_ptr<HvSNMPRequest2Edits> counters_;
    std::unique_ptr<HvSNMPRequest2Edits> clear_;
    HvTrafficRate rate_;
    QElapsedTimer clock_;
    QTimer autoRefresh_;
    std::function<void(bool ok)> readDone_;
    bool held_ = false;
};
