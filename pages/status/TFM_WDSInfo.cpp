// SPDX-License-Identifier: GPL-3.0-or-later
#include "TFM_WDSInfo.h"

#include "HvOptionList.h"
#include "HvSNMPRequest2Edits.h"
#include "HvSNMPVarDef.h"
#include "HvSignalBar.h"
#include "HvStatusBar.h"
#include "HvTriggeredList.h"
#include "HvVisibleList.h"
#include "ui_TFM_WDSInfo.h"

namespace {
using namespace HvSyntax;
using namespace HvAccess;

// The trigger list: writing "get" (value 1) asks the device to build its peer table, while zero
// means "nothing".
const HvOptionPair kGetPairs[] = {{0, "nothing"}, {1, "get"}, {0, nullptr}};
const HvOptionList kGet(kGetPairs);
// Value 3 has no text in this list, and "dot11n" is value 4.
const HvOptionPair kWdsBandPairs[] = {{0, "dot11a"}, {1, "dot11b"}, {2, "dot11g"}, {4, "dot11n"}, {0, nullptr}};
const HvOptionList kWdsBand(kWdsBandPairs);
// Value 5 has no text in this list. The entry with a null text ends it.
const HvOptionPair kAuthenticationPairs[] = {
    {1, "opensystem"},    {2, "sharedkey"},     {3, "wpa-eap"},     {4, "wpa-psk"}, {6, "wpa2-eap"}, {7, "wpa2-psk"},
    {8, "wpa2-auto-eap"}, {9, "wpa2-auto-psk"}, {10, "802.1x/WEP"}, {11, "WEP"},    {0, nullptr},
};
const HvOptionList kAuthentication(kAuthenticationPairs);

// 1. Channel and frequency for the heading, read once.
const HvSNMPVarDef kChannelVars[] = {
    {"1.3.6.1.4.1.171.10.37.35.2.1.3.3.1.1.1.3.1", "dot11Channel", integer, readwrite},
    {"1.3.6.1.4.1.171.10.37.35.2.1.3.3.1.1.1.10.1", "dot11Frequency", displaystr, readonly},
    {},
};
// These positions are used to bind the channel to Lb_Channel and the frequency to Lb_Band.
enum ChannelItem { dot11Channel, dot11Frequency };
// 2. Trigger: the device builds its peer table.
const HvSNMPVarDef kTriggerVars[] = {
    {"1.3.6.1.4.1.171.10.37.35.2.1.3.3.5.1.1.1.1", "dot11WdsRefresh", integer, readwrite, &kGet},
    {},
};
enum TriggerItem { dot11WdsRefresh };
// 3. Peer table, two keys.
const HvSNMPVarDef kPeerVars[] = {
    {"", "ifIndex", integer, notaccess},
    {"1.3.6.1.4.1.171.10.37.35.2.1.3.3.5.2.1.1", "dot11WdsIndex", integer, notaccess},
    {"1.3.6.1.4.1.171.10.37.35.2.1.3.3.5.2.1.2", "dot11WdsMacAddress", macaddress, readonly},
    {"1.3.6.1.4.1.171.10.37.35.2.1.3.3.5.2.1.3", "dot11WdsBand", integer, readonly, &kWdsBand},
    {"1.3.6.1.4.1.171.10.37.35.2.1.3.3.5.2.1.4", "dot11WdsAuthentication", integer, readonly, &kAuthentication},
    {"1.3.6.1.4.1.171.10.37.35.2.1.3.3.5.2.1.5", "dot11WdsRssi", integer, readonly},
    {"1.3.6.1.4.1.171.10.37.35.2.1.3.3.5.2.1.7", "dot11WdsSsidIndex", displaystr, readonly},
    {"1.3.6.1.4.1.171.10.37.35.2.1.3.3.5.2.1.8", "dot11WdsConnected", integer, readonly},
    {"1.3.6.1.4.1.171.10.37.35.2.1.3.3.5.2.1.9", "dot11WdsStatus", displaystr, readonly},
    {"1.3.6.1.4.1.171.10.37.35.2.1.3.3.5.2.1.10", "dot11WdsPsm", integer, readonly},
    {},
};
// Row positions in kPeerVars. The first two, ifIndex with an empty OID and dot11WdsIndex, are
// not-accessible, and they match the two keys passed to NewRequest for peers_. The row lambda
// reads cells by these positions.
enum PeerItem {
    ifIndex,
    dot11WdsIndex,
    dot11WdsMacAddress,
    dot11WdsBand,
    dot11WdsAuthentication,
    dot11WdsRssi,
    dot11WdsSsidIndex,
    dot11WdsConnected,
    dot11WdsStatus,
    dot11WdsPsm
};
// The order in which the row lambda appends cells: SSID index, MAC, authentication, signal,
// status.
enum VisibleColumn { ColName, ColMac, ColAuthentication, ColSignal, ColStatus };
}  // namespace

TFM_WDSInfo::TFM_WDSInfo(QWidget* parent)
    : HvPage(parent, "FM_WDSInfo", QStringLiteral("Status \\ WDS Information")),
      ui_(std::make_unique<Ui::FM_WDSInfo>()) {
    ui_->setupUi(this);
    UseFormStatusBar(ui_->StatusBar1);
    OnClick(ui_->Btn_Refresh, &TFM_WDSInfo::Btn_RefreshClick);
    OnClick(ui_->Btn_Close, &TFM_WDSInfo::Btn_CloseClick);
    // Only the signal column is drawn by HvSignalBar, and the view is given as its parent.
    ui_->WDS_ClientListView->setItemDelegateForColumn(ColSignal, new HvSignalBar(ui_->WDS_ClientListView));
    // There is one width per VisibleColumn, five in all.
    const int widths[] = {100, 145, 130, 120, 80};
    for (int c = 0; c < int(std::size(widths)); ++c)
        ui_->WDS_ClientListView->setColumnWidth(c, widths[c]);
    Guard([this] { FormCreate(); });
}

TFM_WDSInfo::~TFM_WDSInfo() = default;

std::vector<const HvSNMPVarDef*> TFM_WDSInfo::VarTables() { return {kChannelVars, kTriggerVars, kPeerVars}; }

void TFM_WDSInfo::FormCreate() {
    // The channel request is read once here, and Refresh never repeats it.
    channel_ = NewRequest(kChannelVars, MVT_SV, true);
    channel_->Request.Timeout = 1000;
    channel_->BindControl(dot11Channel, ui_->Lb_Channel);
    channel_->BindControl(dot11Frequency, ui_->Lb_Band);
    channel_->Get();

    // The trigger is not read at start. It is written through the IfGetInfo1 combo, so the value
    // sent is whatever item that combo holds.
    trigger_ = NewRequest(kTriggerVars, MVT_SV, false);
    trigger_->Request.Timeout = 10000;
    trigger_->BindComboBox(dot11WdsRefresh, ui_->IfGetInfo1);

    // The peer table is walked with two key columns and is shown raw in WDS_ListView.
    // HvVisibleList below builds the readable list from it.
    peers_ = NewRequest(kPeerVars, MVT_UMV, false, 2);
    peers_->Request.Timeout = 10000;
    peers_->BindListView(ui_->WDS_ListView);
    peers_->SetStatusControl(StatusBar);
    // This turns each peer row into display cells. An all-zero MAC and an RSSI of "0" become empty
    // cells, and any other RSSI gets a percent sign, so "57" shows as "57%".
    list_ = std::make_unique<HvVisibleList>(
        ui_->WDS_ClientListView, *peers_, [](const HvTableRow& row, QStringList& cells) {
            const QString mac = row[dot11WdsMacAddress];
            const QString rssi = row[dot11WdsRssi];
            const QString status = row[dot11WdsStatus];
            cells << row[dot11WdsSsidIndex] << (mac == QLatin1String("000000000000") ? QString() : mac)
                  << row[dot11WdsAuthentication] << (rssi == QLatin1String("0") ? QString() : rssi + u'%');
            // Any other status text leaves the cell out.
            if (status == QLatin1String("on"))
                cells << QStringLiteral("On");
            else if (status == QLatin1String("off"))
                cells << QStringLiteral("Off");
            // Every row is accepted. Only the cells differ.
            return true;
        });
    // refresh_ ties the trigger write to the walk of list_. Start below begins the pair.
    refresh_ = new HvTriggeredList(this, trigger_.get(), *list_);
    refresh_->RefuseClose = false;
    refresh_->QueueStarts = true;
    // A failed trigger write shows "Get timed out!" followed by the error's message text. A code
    // of 0 shows "Get Ok!".
    refresh_->OnTriggerDone = [this](const HvSNMPError& e) {
        StatusBar->SetSimpleText(e.Code != 0 ? QStringLiteral("Get timed out!") + QString::fromStdString(e.Message)
                                             : QStringLiteral("Get Ok!"));
    };
    // "OK" is written only after a successful walk while no trigger write is pending. Otherwise
    // the trigger's own message is left on the status line.
    refresh_->OnDone = [this](const HvSNMPError& e) {
        if (e.Code == 0 && !trigger_->Busy) StatusBar->SetSimpleText(QStringLiteral("OK"));
    };

    // "get" is selected before Start, so the trigger write asks for the table instead of writing
    // "nothing".
    kGet.SelectIn(*ui_->IfGetInfo1, "get");
    refresh_->Start();
}

void TFM_WDSInfo::Btn_RefreshClick() {
    // refresh_ stays null when FormCreate did not finish, and then the button does nothing.
    if (!refresh_) return;
    // "get" is selected again on each press, so every refresh writes the request value.
    kGet.SelectIn(*ui_->IfGetInfo1, "get");
    StatusBar->SetSimpleText(QStringLiteral("Refresh WDS Info..."));
    refresh_->Start();
}

void TFM_WDSInfo::Btn_CloseClick() { close(); }
