// SPDX-License-Identifier: GPL-3.0-or-later
#include "TClientInformation.h"

#include "HvOptionList.h"
#include "HvSNMPRequest2Edits.h"
#include "HvSNMPVarDef.h"
#include "HvSignalBar.h"
#include "HvStationMac.h"
#include "HvStatusBar.h"
#include "HvTriggeredList.h"
#include "HvVisibleList.h"
#include "ui_TClientInformation.h"

#include <QHeaderView>

namespace {
using namespace HvSyntax;
using namespace HvAccess;

// Each option list pairs a value with its shown name and ends in a pair with a null name.
const HvOptionPair kGetPairs[] = {{0, "nothing"}, {1, "get"}, {0, nullptr}};
const HvOptionList kGet(kGetPairs);
const HvOptionPair kBandPairs[] = {{0, "2.4GHz"}, {1, "5GHz"}, {0, nullptr}};
const HvOptionList kBand(kBandPairs);
const HvOptionPair kClientBandPairs[] = {{0, "A"}, {1, "B"}, {2, "G"}, {3, "N"}, {0, nullptr}};
const HvOptionList kClientBand(kClientBandPairs);
const HvOptionPair kAuthenticationPairs[] = {
    {1, "opensystem"},    {2, "sharedkey"},     {4, "wpa-psk"},     {5, "wpa-eap"}, {6, "wpa2-psk"}, {7, "wpa2-eap"},
    {8, "wpa2-auto-psk"}, {9, "wpa2-auto-eap"}, {10, "802.1x/WEP"}, {11, "WEP"},    {0, nullptr},
};
const HvOptionList kAuthentication(kAuthenticationPairs);

// Trigger: the device collects its station table.
const HvSNMPVarDef kTriggerVars[] = {
    {"1.3.6.1.4.1.171.10.37.35.2.1.3.3.4.1.1.1.1", "dot11ClientInformationRefresh", integer, readwrite, &kGet},
    {},
};
enum TriggerItem { dot11ClientInformationRefresh };
// Band of the radio, for the heading.
const HvSNMPVarDef kBandVars[] = {
    {"1.3.6.1.4.1.171.10.37.35.2.1.3.3.1.1.1.34.1", "dot11Band", integer, readwrite, &kBand},
    {},
};
enum BandItem { dot11Band };
// Station table; uptime and active time are read but not shown.
const HvSNMPVarDef kStationVars[] = {
    {"1.3.6.1.4.1.171.10.37.35.2.1.3.3.4.2.1.1", "dot11ClinetIndex", integer, notaccess},
    {"1.3.6.1.4.1.171.10.37.35.2.1.3.3.4.2.1.2", "dot11ClientMacAddress", macaddress, readonly},
    {"1.3.6.1.4.1.171.10.37.35.2.1.3.3.4.2.1.3", "dot11ClientBand", integer, readonly, &kClientBand},
    {"1.3.6.1.4.1.171.10.37.35.2.1.3.3.4.2.1.4", "dot11ClientAuthentication", integer, readonly, &kAuthentication},
    {"1.3.6.1.4.1.171.10.37.35.2.1.3.3.4.2.1.5", "dot11ClientRssi", integer, readonly},
    {"1.3.6.1.4.1.171.10.37.35.2.1.3.3.4.2.1.6", "dot11ClientPsm", integer, readonly},
    {"1.3.6.1.4.1.171.10.37.35.2.1.3.3.4.2.1.7", "dot11SSIDIndex", displaystr, readonly},
    {"1.3.6.1.4.1.171.10.37.35.2.1.3.3.4.2.1.8", "dot11ClientUptime", timeticks, readonly},
    {"1.3.6.1.4.1.171.10.37.35.2.1.3.3.4.2.1.9", "dot11ActiveTime", timeticks, readonly},
    {},
};
// Indices into kStationVars, row for row. A row added to the table needs its enumerator at the
// same place here.
enum StationItem {
    dot11ClinetIndex,
    dot11ClientMacAddress,
    dot11ClientBand,
    dot11ClientAuthentication,
    dot11ClientRssi,
    dot11ClientPsm,
    dot11SSIDIndex,
    dot11ClientUptime,
    dot11ActiveTime
};
// Columns of the visible list, in the order the row callback appends cells. The widths below and
// the signal bar delegate rely on this order.
enum VisibleColumn { ColIndex, ColSsid, ColMac, ColBand, ColAuthentication, ColSignal, ColPowerSaving };

// The device's 1 and 0 read as On and Off; any other value is shown as read.
QString PowerSavingText(const QString& value) {
    if (value == QLatin1String("1")) return QStringLiteral("On");
    if (value == QLatin1String("0")) return QStringLiteral("Off");
    return value;
}
}  // namespace

TClientInformation::TClientInformation(QWidget* parent)
    : HvPage(parent, "ClientInformation", QStringLiteral("Status \\ Client Information")),
      ui_(std::make_unique<Ui::ClientInformation>()) {
    ui_->setupUi(this);
    UseFormStatusBar(ui_->StatusBar);
    OnClick(ui_->Bt_Rfrsh, &TClientInformation::Bt_RfrshClick);
    OnClick(ui_->Bt_Close, &TClientInformation::Bt_CloseClick);
    // The signal bar delegate draws the RSSI column, ColSignal.
    ui_->User_ListView->setItemDelegateForColumn(ColSignal, new HvSignalBar(ui_->User_ListView));
    Guard([this] { FormCreate(); });
}

TClientInformation::~TClientInformation() = default;

// The three tables this page reads, trigger first.
std::vector<const HvSNMPVarDef*> TClientInformation::VarTables() { return {kTriggerVars, kBandVars, kStationVars}; }

void TClientInformation::FormCreate() {
    trigger_ = NewRequest(kTriggerVars, MVT_SV, false);
    trigger_->Request.Timeout = 10000;
    trigger_->BindComboBox(dot11ClientInformationRefresh, ui_->IfGetInfo0);

    band_ = NewRequest(kBandVars, MVT_SV, true);
    band_->BindComboBox(dot11Band, ui_->CB_Band);
    band_->Get();
    // The synchronous Get above has filled CB_Band, so its index picks the label: 0 shows 2.4GHZ
    // and any other index shows 5GHZ.
    ui_->Lb_Band->setText(ui_->CB_Band->currentIndex() == 0 ? QStringLiteral("2.4GHZ") : QStringLiteral("5GHZ"));

    stations_ = NewRequest(kStationVars, MVT_UMV, false);
    stations_->Request.Timeout = 10000;
    stations_->BindListView(ui_->ClientListView);
    stations_->SetStatusControl(StatusBar);
    list_ = std::make_unique<HvVisibleList>(
        ui_->User_ListView, *stations_, [this](const HvTableRow& row, QStringList& cells) {
            // Rows whose MAC is all zeros are left out of the visible list by returning false.
            if (row[dot11ClientMacAddress] == QLatin1String("000000000000")) return false;
            // Rows are added in turn: the next running number.
            const int number = ui_->User_ListView->topLevelItemCount() + 1;
            cells << QString::number(number) << row[dot11SSIDIndex] << HvStationMac::Shown(row[dot11ClientMacAddress])
                  << row[dot11ClientBand] << row[dot11ClientAuthentication] << row[dot11ClientRssi]
                  << PowerSavingText(row[dot11ClientPsm]);
            return true;
        });
    // Its callbacks are set here, before StartDetect first starts it at the end of FormCreate.
    detect_ = new HvTriggeredList(this, trigger_.get(), *list_);
    detect_->QueueStarts = true;
    // A nonzero code shows the timeout with the error's message appended, and shows the count at
    // once; code 0 only changes the status text.
    detect_->OnTriggerDone = [this](const HvSNMPError& e) {
        if (e.Code != 0) {
            StatusBar->SetSimpleText(QStringLiteral("Detect timed out!") + QString::fromStdString(e.Message));
            ShowCount();
        } else {
            StatusBar->SetSimpleText(QStringLiteral("Get Client info...!"));
        }
    };
    // The count is shown once the list is done, whatever its error.
    detect_->OnDone = [this](const HvSNMPError&) { ShowCount(); };

    ui_->User_ListView->header()->setMinimumSectionSize(0);  // the running number is not shown
    // Widths are in VisibleColumn order. The leading 0 hides the running number, which the minimum
    // section size of 0 allows.
    const int widths[] = {0, 100, 135, 120, 120, 50, 50};
    for (int c = 0; c < int(std::size(widths)); ++c)
        ui_->User_ListView->setColumnWidth(c, widths[c]);
    // The first detect runs as the page opens, without refusing to close.
    StartDetect(false);
}

// Selects "get" in the trigger's combo box so the trigger write carries it. It also clears the
// list so that the numbering restarts at 1.
void TClientInformation::StartDetect(bool refuseClose) {
    kGet.SelectIn(*ui_->IfGetInfo0, "get");
    StatusBar->SetSimpleText(QStringLiteral("Detect Client Info..."));
    ui_->User_ListView->clear();
    detect_->RefuseClose = refuseClose;
    detect_->Start();
}

// detect_ stays null if FormCreate stopped before creating it, and the click then does nothing.
void TClientInformation::Bt_RfrshClick() {
    if (detect_) StartDetect(true);
}

void TClientInformation::Bt_CloseClick() { close(); }

// Counts visible rows, so stations dropped for an all-zero MAC are not counted.
void TClientInformation::ShowCount() {
    ui_->NumOfRecord->setText(QString::number(ui_->User_ListView->topLevelItemCount()));
}
