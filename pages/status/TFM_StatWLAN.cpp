// SPDX-License-Identifier: GPL-3.0-or-later
#include "TFM_StatWLAN.h"

#include "HvOptionList.h"
#include "HvSNMPVarDef.h"
#include "HvStatusBar.h"
#include "ui_TFM_StatWLAN.h"

namespace {
using namespace HvSyntax;
using namespace HvAccess;

// A zero value maps to "nothing" and one maps to "clear". The entry with a null text ends the
// list.
const HvOptionPair kClearPairs[] = {{0, "nothing"}, {1, "clear"}, {0, nullptr}};
const HvOptionList kClear(kClearPairs);

// Counters.
const HvSNMPVarDef kCounterVars[] = {
    {"1.3.6.1.4.1.171.10.37.35.5.2.2.1.1.1.19.1", "dot11TransmittedPacketCount", integer, readonly},
    {"1.3.6.1.4.1.171.10.37.35.5.2.2.1.1.1.20.1", "dot11TransmittedBytesCount", integer, readonly},
    {"1.3.6.1.4.1.171.10.37.35.5.2.2.1.1.1.21.1", "dot11TransmittedDroppedPacketCount", integer, readonly},
    {"1.3.6.1.4.1.171.10.37.35.5.2.2.1.1.1.22.1", "dot11TransmittedRetryCount", integer, readonly},
    {"1.3.6.1.4.1.171.10.37.35.5.2.2.1.1.1.23.1", "dot11ReceivedPacketCount", integer, readonly},
    {"1.3.6.1.4.1.171.10.37.35.5.2.2.1.1.1.24.1", "dot11ReceivedBytesCount", integer, readonly},
    {"1.3.6.1.4.1.171.10.37.35.5.2.2.1.1.1.25.1", "dot11ReceivedDroppedPacketCount", integer, readonly},
    {"1.3.6.1.4.1.171.10.37.35.5.2.2.1.1.1.26.1", "dot11ReceivedCRCCount", integer, readonly},
    {"1.3.6.1.4.1.171.10.37.35.5.2.2.1.1.1.27.1", "dot11ReceivedDecryptionErrorCount", integer, readonly},
    {"1.3.6.1.4.1.171.10.37.35.5.2.2.1.1.1.28.1", "dot11ReceivedMICErrorCount", integer, readonly},
    {"1.3.6.1.4.1.171.10.37.35.5.2.2.1.1.1.29.1", "dot11ReceivedPHYErrorCount", integer, readonly},
    {},
};
// Each enumerator is the row position in kCounterVars, so there are eleven. The four chosen in
// FormCreate pick which counters feed the traffic chart.
enum CounterItem {
    dot11TransmittedPacketCount,
    dot11TransmittedBytesCount,
    dot11TransmittedDroppedPacketCount,
    dot11TransmittedRetryCount,
    dot11ReceivedPacketCount,
    dot11ReceivedBytesCount,
    dot11ReceivedDroppedPacketCount,
    dot11ReceivedCRCCount,
    dot11ReceivedDecryptionErrorCount,
    dot11ReceivedMICErrorCount,
    dot11ReceivedPHYErrorCount
};
// Clear command.
const HvSNMPVarDef kClearVars[] = {
    {"1.3.6.1.4.1.171.10.37.35.5.2.2.1.1.1.30.1", "dot11Clear", integer, readwrite, &kClear},
    {},
};
}  // namespace

TFM_StatWLAN::TFM_StatWLAN(QWidget* parent)
    : HvStatsPage(parent, "FM_StatWLAN", QStringLiteral("Status \\ Stats \\ WLAN ")),
      ui_(std::make_unique<Ui::FM_StatWLAN>()) {
    ui_->setupUi(this);
    UseFormStatusBar(ui_->StatusBar1);
    OnClick(ui_->Btn_Refresh, &TFM_StatWLAN::Btn_RefreshClick);
    OnClick(ui_->Btn_Clear, &TFM_StatWLAN::Btn_ClearClick);
    // The timer is single-shot, so one refresh gives exactly one delayed result message and one
    // release of the buttons.
    pause_.setSingleShot(true);
    // The handler reports the outcome that the refresh callback stored in refreshOk_, then lets
    // both buttons work again.
    connect(&pause_, &QTimer::timeout, this, [this] {
        StatusBar->SetSimpleText(refreshOk_ ? QStringLiteral("Refresh Wlan Info OK!")
                                            : QStringLiteral("Refresh Wlan Info Error!"));
        HoldButtons(false);
    });
    Guard([this] { FormCreate(); });
}

TFM_StatWLAN::~TFM_StatWLAN() = default;

std::vector<const HvSNMPVarDef*> TFM_StatWLAN::VarTables() { return {kCounterVars, kClearVars}; }

void TFM_StatWLAN::FormCreate() {
    // The eleven edits follow kCounterVars row order, one per counter. The chart gets transmitted
    // and received packets and bytes. The clear command goes through CB_Clear with kClearVars.
    // This page passes 10000 where the Ethernet page passes 1000.
    SetUp({kCounterVars,
           {ui_->Ed_TranPCount, ui_->Edt_TransBCount, ui_->Edt_DropPCount, ui_->Ed_TranReCount, ui_->Edt_RecPacCount,
            ui_->Edt_RecByCount, ui_->Edt_DropPacCount, ui_->Edt_RecCRCCount, ui_->Edt_RecDecErrCount,
            ui_->Edt_RecMICErrCount, ui_->Edt_RecPHYErrCount},
           {dot11TransmittedPacketCount, dot11TransmittedBytesCount, dot11ReceivedPacketCount, dot11ReceivedBytesCount},
           kClearVars,
           ui_->CB_Clear,
           10000,
           ui_->Btn_Refresh,
           ui_->Btn_Clear,
           ui_->Ckb_AutoRefresh,
           ui_->TrafficChart});
    // The first read uses its own texts, distinct from those shown after a refresh.
    ReadCounters(QStringLiteral("Wlan Info Get OK!"), QStringLiteral("Wlan Info Get Error!"));
}

void TFM_StatWLAN::Btn_RefreshClick() {
    // The message and the held buttons stay in place until the pause timer fires.
    StatusBar->SetSimpleText(QStringLiteral("Wlan Info Refresh..."));
    HoldButtons(true);
    // The result is told only after the pause, during which both buttons stay disabled.
    ReadCounters(
        {}, {},
        [this](bool ok) {
            // The outcome is stored for the timer, and starting the timer begins the PauseMs wait,
            // 5000 by default.
            refreshOk_ = ok;
            pause_.start(PauseMs);
        },
        true);
}

// Both the outcome texts and the work are left to ClearCounters.
void TFM_StatWLAN::Btn_ClearClick() {
    ClearCounters(QStringLiteral("Clear Wlan Info OK!"), QStringLiteral("Clear Wlan Info Error!"));
}
