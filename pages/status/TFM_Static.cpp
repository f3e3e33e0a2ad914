// SPDX-License-Identifier: GPL-3.0-or-later
#include "TFM_Static.h"

#include "HvOptionList.h"
#include "HvSNMPVarDef.h"
#include "HvStatusBar.h"
#include "ui_TFM_Static.h"

namespace {
using namespace HvSyntax;
using namespace HvAccess;

// A zero value maps to "nothing" and one maps to "clear". The entry with a null text ends the
// list.
const HvOptionPair kClearPairs[] = {{0, "nothing"}, {1, "clear"}, {0, nullptr}};
const HvOptionList kClear(kClearPairs);

// Counters.
const HvSNMPVarDef kCounterVars[] = {
    {"1.3.6.1.4.1.171.10.37.35.5.2.1.1.1.1.1.1", "dot3TransmittedPacketCount", integer, readonly},
    {"1.3.6.1.4.1.171.10.37.35.5.2.1.1.1.1.2.1", "dot3TransmittedBytesCount", integer, readonly},
    {"1.3.6.1.4.1.171.10.37.35.5.2.1.1.1.1.3.1", "dot3TransmittedDroppedPacketCount", integer, readonly},
    {"1.3.6.1.4.1.171.10.37.35.5.2.1.1.1.1.4.1", "dot3ReceivedPacketCount", integer, readonly},
    {"1.3.6.1.4.1.171.10.37.35.5.2.1.1.1.1.5.1", "dot3ReceivedBytesCount", integer, readonly},
    {"1.3.6.1.4.1.171.10.37.35.5.2.1.1.1.1.6.1", "dot3ReceivedDroppedPacketCount", integer, readonly},
    {},
};
// Each enumerator is the row position in kCounterVars, six in all. The four named in FormCreate
// feed the chart.
enum CounterItem {
    dot3TransmittedPacketCount,
    dot3TransmittedBytesCount,
    dot3TransmittedDroppedPacketCount,
    dot3ReceivedPacketCount,
    dot3ReceivedBytesCount,
    dot3ReceivedDroppedPacketCount
};
// Clear command.
const HvSNMPVarDef kClearVars[] = {
    {"1.3.6.1.4.1.171.10.37.35.5.2.1.1.1.1.16.1", "dot3Clear", integer, readwrite, &kClear},
    {},
};
}  // namespace

TFM_Static::TFM_Static(QWidget* parent)
    : HvStatsPage(parent, "FM_Static", QStringLiteral("Status \\ Stats \\ Ethernet")),
      ui_(std::make_unique<Ui::FM_Static>()) {
    ui_->setupUi(this);
    UseFormStatusBar(ui_->StatusBar1);
    OnClick(ui_->Btn_Refresh, &TFM_Static::Btn_RefreshClick);
    OnClick(ui_->Btn_Clear, &TFM_Static::Btn_ClearClick);
    Guard([this] { FormCreate(); });
}

TFM_Static::~TFM_Static() = default;

std::vector<const HvSNMPVarDef*> TFM_Static::VarTables() { return {kCounterVars, kClearVars}; }

void TFM_Static::FormCreate() {
    // The six edits follow kCounterVars row order. The chart takes transmitted and received
    // packets and bytes. The clear goes through CB_Clear. This page passes 1000 where the WLAN
    // page passes 10000.
    SetUp({kCounterVars,
           {ui_->Ed_TranPCount, ui_->Edt_TransBCount, ui_->Edt_DropPCount, ui_->Edt_RecPacCount, ui_->Edt_RecByCount,
            ui_->Edt_DropPacCount},
           {dot3TransmittedPacketCount, dot3TransmittedBytesCount, dot3ReceivedPacketCount, dot3ReceivedBytesCount},
           kClearVars,
           ui_->CB_Clear,
           1000,
           ui_->Btn_Refresh,
           ui_->Btn_Clear,
           ui_->Ckb_AutoRefresh,
           ui_->TrafficChart});
    // The first read has its own texts, separate from the refresh texts below.
    ReadCounters(QStringLiteral("Ethernet Info Get OK!"), QStringLiteral("Ethernet Info Get Error!"));
}

void TFM_Static::Btn_RefreshClick() {
    // Unlike the WLAN page, a refresh reports straight away, with no pause and no held buttons.
    ReadCounters(QStringLiteral("Refresh Ethernet Info OK!"), QStringLiteral("Refresh Ethernet Info Error!"));
}

void TFM_Static::Btn_ClearClick() {
    // This notice shows while the clear runs. ClearCounters then puts its own OK or error text in
    // its place.
    StatusBar->SetSimpleText(QStringLiteral("Ethernet Info is Clearing!"));
    ClearCounters(QStringLiteral("Clear Ethernet Info is OK!"), QStringLiteral("Clear Ethernet Info Error!"));
}
