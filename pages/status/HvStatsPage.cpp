// SPDX-License-Identifier: GPL-3.0-or-later
#include "HvStatsPage.h"

#include "HvSNMPRequest2Edits.h"
#include "HvSNMPVarDef.h"
#include "HvStatusBar.h"
#include "HvTrafficChart.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include <utility>

HvStatsPage::HvStatsPage(QWidget* parent, const char* objectName, const QString& title)
    : HvPage(parent, objectName, title) {}

HvStatsPage::~HvStatsPage() = default;

void HvStatsPage::SetUp(const Parts& parts) {
    parts_ = parts;
    clock_.start();

    // Each field is bound to the counter item with its own index, so fields must be in item order;
    // a silent device gets 10 s before the read fails.
    counters_ = NewRequest(parts.counterVars, MVT_SV, false);
    counters_->Request.Timeout = 10000;
    for (int item = 0; item < int(parts.fields.size()); ++item)
        counters_->BindFormat(item, QStringLiteral("%s"), parts.fields[item]);
    counters_->OnGetDone = [this](HvSNMPRequest2Controls&, const HvSNMPError& e) { CountersRead(e); };

    clear_ = NewRequest(parts.clearVars, MVT_SV, false);
    clear_->Request.Timeout = parts.clearTimeout;
    // The clear request writes item 0 from the combo, so what goes out is whichever entry
    // ClearCounters selects.
    clear_->BindComboBox(0, parts.clearCombo);
    clear_->SetStatusControl(StatusBar);

    autoRefresh_.setInterval(AutoRefreshMs);
    // Setting the interval again on each switch-on picks up a changed AutoRefreshMs.
    connect(&autoRefresh_, &QTimer::timeout, this, [this] { Guard([this] { AutoRefreshTick(); }); });
    connect(parts.autoRefresh, &QCheckBox::toggled, this, [this](bool on) {
        if (on) {
            autoRefresh_.setInterval(AutoRefreshMs);
            autoRefresh_.start();
        } else {
            autoRefresh_.stop();
        }
    });
}

// Requests not yet built by SetUp count as idle.
bool HvStatsPage::Working() const { return held_ || (counters_ && counters_->Busy) || (clear_ && clear_->Busy); }

void HvStatsPage::UpdateButtons() {
    parts_.refresh->setEnabled(!Working());
    parts_.clear->setEnabled(!Working());
}

void HvStatsPage::HoldButtons(bool hold) {
    held_ = hold;
    UpdateButtons();
}

void HvStatsPage::ReadCounters(const QString& okText, const QString& errorText, std::function<void(bool ok)> done,
                               bool quiet) {
    // A read already out is left alone, and this call's done is dropped without being called.
    if (!counters_ || counters_->Busy) return;
    counters_->ErrorBox = true;
    counters_->SetStatusControl(quiet ? nullptr : StatusBar);
    counters_->Texts = {okText, errorText, {}, {}};
    // Stored before Get so that CountersRead can find it when the reply comes; the exchange there
    // makes it run at most once.
    readDone_ = std::move(done);
    counters_->Get();
    UpdateButtons();
    // Refused before anything was sent: already reported, and no reply will come.
    if (!counters_->Busy)
        if (const auto ended = std::exchange(readDone_, nullptr)) ended(false);
}

void HvStatsPage::AutoRefreshTick() {
    // A busy or held page skips the tick rather than queueing a read, so ticks never pile up
    // behind a slow device.
    if (!counters_ || Working()) return;
    // A read that repeats by itself reports in the status line only.
    counters_->ErrorBox = false;
    counters_->SetStatusControl(StatusBar);
    counters_->Texts = {};
    // No caller waits on a repeated read.
    readDone_ = nullptr;
    // Each repeated read is a round of its own: its outcome replaces the last one.
    NewStatusRound();
    counters_->Get();
    UpdateButtons();
}

void HvStatsPage::CountersRead(const HvSNMPError& e) {
    if (e.Code == 0) {
        HvTrafficRate::Texts texts;
        for (int i = 0; i < HvTraffic::CounterCount; ++i)
            texts[i] = parts_.fields[parts_.rateItems[i]]->text();
        const qint64 now = clock_.elapsed();
        // The chart gets a point only when Add yields rates.
        if (const auto rates = rate_.Add(now, texts)) parts_.chart->AddPoint(now, *rates);
    }
    UpdateButtons();
    // Buttons are updated before done runs, and readDone_ is already cleared, so done may start
    // another read.
    if (const auto done = std::exchange(readDone_, nullptr)) done(e.Code == 0);
}

void HvStatsPage::ClearCounters(const QString& okText, const QString& errorText) {
    if (!clear_ || clear_->Busy) return;
    parts_.clearCombo->setCurrentIndex(1);  // "clear"
    clear_->Texts = {{}, {}, okText, errorText};
    // The handler is replaced on every clear, and it captures this.
    clear_->OnSetDone = [this](HvSNMPRequest2Controls&, const HvSNMPError& e) {
        if (e.Code == 0) {
            // The device counts from zero again; a failed clear keeps what was shown.
            for (QLineEdit* field : parts_.fields)
                field->setText(QStringLiteral("0"));
            // The rate is told the time of the clear, so it knows the counters restarted.
            rate_.ClearedAt(clock_.elapsed());
        }
        UpdateButtons();
    };
    clear_->Set();
    // Updating the buttons here disables them while the write is out.
    UpdateButtons();
}
