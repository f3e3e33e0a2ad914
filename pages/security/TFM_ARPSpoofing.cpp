// SPDX-License-Identifier: GPL-3.0-or-later
#include "TFM_ARPSpoofing.h"

#include "HvDialogs.h"
#include "HvInputChecks.h"
#include "HvOptionList.h"
#include "HvSNMPError.h"
#include "HvSNMPRequest2Edits.h"
#include "HvSNMPVarDef.h"
#include "HvSaveChecks.h"
#include "HvStatusBar.h"
#include "HvTableEditor.h"
#include "HvTypingLimit.h"
#include "HvVisibleList.h"
#include "ui_TFM_ARPSpoofing.h"

#include <QHeaderView>

namespace {
using namespace HvSyntax;
using namespace HvAccess;

const HvOptionPair kApModePairs[] = {
    {1, "Access Point"}, {2, "WDS With Ap"}, {3, "WDS"}, {4, "Wireless Client"}, {0, nullptr}};
const HvOptionList kApMode(kApModePairs);
const HvOptionPair kSwitchPairs[] = {{0, "Disable"}, {1, "Enable"}, {0, nullptr}};
const HvOptionList kSwitch(kSwitchPairs);
// The entry table's action row takes one of these texts. Add and Delete select one just before
// each write.
const HvOptionPair kActionPairs[] = {{0, "del"}, {1, "add"}, {0, nullptr}};
const HvOptionList kAction(kActionPairs);

// clang-format off
const HvSNMPVarDef kModeVars[] = {
    {"1.3.6.1.4.1.171.10.37.35.2.1.3.3.1.1.1.28.1", "dot11ApMode", integer, readwrite, &kApMode},
    {},
};
enum ModeItem { dot11ApMode };
const HvSNMPVarDef kStatusVars[] = {
    {"1.3.6.1.4.1.171.10.37.35.3.15.1.1", "dot11ARPSpoofingPreventionStatus", integer, readwrite, &kSwitch},
    {},
};
enum StatusItem { dot11ARPSpoofingPreventionStatus };
// These three rows form one command, an IP and MAC pair plus add or del. kListVars is the gateway
// table read back from the device.
const HvSNMPVarDef kEntryVars[] = {
    {"1.3.6.1.4.1.171.10.37.35.3.15.2.1", "dot11ARPSpoofingPreventionIpAddress", ipaddress, readwrite},
    {"1.3.6.1.4.1.171.10.37.35.3.15.2.2", "dot11ARPSpoofingPreventionMacAddress", macaddress, readwrite},
    {"1.3.6.1.4.1.171.10.37.35.3.15.2.3", "dot11ARPSpoofingPreventionAction", integer, readwrite, &kAction},
    {},
};
enum EntryItem { dot11ARPSpoofingPreventionIpAddress, dot11ARPSpoofingPreventionMacAddress,
                 dot11ARPSpoofingPreventionAction };
const HvSNMPVarDef kListVars[] = {
    {"1.3.6.1.4.1.171.10.37.35.3.15.2.4.1.1", "dot11ARPSpoofingPreventionIndex", integer, notaccess},
    {"1.3.6.1.4.1.171.10.37.35.3.15.2.4.1.2", "dot11ARPSpoofingPreventionListIpAddress", ipaddress, readwrite},
    {"1.3.6.1.4.1.171.10.37.35.3.15.2.4.1.3", "dot11ARPSpoofingPreventionListMacAddress", macaddress, readwrite},
    {},
};
enum ListItem { dot11ARPSpoofingPreventionIndex, dot11ARPSpoofingPreventionListIpAddress,
                dot11ARPSpoofingPreventionListMacAddress };
// clang-format on

constexpr int kMaxEntries = 8;
const QString kWarning = QStringLiteral("Warning");
// This text serves both the editor's full-list message and Add's own count check against
// kMaxEntries.
const QString kFull = QStringLiteral("The Max number is 8,is full now!");
}  // namespace

TFM_ARPSpoofing::TFM_ARPSpoofing(QWidget* parent)
    : HvPage(parent, "FM_ARPSpoofing", QStringLiteral("Advanced \\ARP Spoofing Prevention")),
      ui_(std::make_unique<Ui::FM_ARPSpoofing>()) {
    ui_->setupUi(this);
    UseFormStatusBar(ui_->StatusBar1);
    OnClick(ui_->Btn_Add, &TFM_ARPSpoofing::Btn_AddClick);
    OnClick(ui_->Btn_Clear, &TFM_ARPSpoofing::Btn_ClearClick);
    OnClick(ui_->Btn_Del, &TFM_ARPSpoofing::Btn_DelClick);
    OnClick(ui_->Btn_Delall, &TFM_ARPSpoofing::Btn_DelallClick);
    OnClick(ui_->Btn_Save, &TFM_ARPSpoofing::Btn_SaveClick);
    // activated fires only on a user's choice, so FormCreate calls CB_APPstatusChange itself after
    // setting the combo from code.
    connect(ui_->CB_APPstatus, &QComboBox::activated, this, [this] { Guard([this] { CB_APPstatusChange(); }); });
    connect(ui_->LV_ListViewUser, &QTreeWidget::itemSelectionChanged, this,
            [this] { Guard([this] { LV_ListViewUserClick(); }); });
    QTreeWidget* list = ui_->LV_ListViewUser;
    list->setRootIsDecorated(false);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setColumnWidth(0, 40);
    list->setColumnWidth(1, 150);
    list->setColumnWidth(2, 150);
    // Column 0 holds the index and keeps its 40 px.
    list->header()->setSectionResizeMode(0, QHeaderView::Fixed);
    Guard([this] { FormCreate(); });
    HvTypingLimit::Set(ui_->Ed_MacAddress, 12);
}

TFM_ARPSpoofing::~TFM_ARPSpoofing() = default;

std::vector<const HvSNMPVarDef*> TFM_ARPSpoofing::VarTables() {
    return {kModeVars, kStatusVars, kEntryVars, kListVars};
}

void TFM_ARPSpoofing::FormCreate() {
    Ui::FM_ARPSpoofing& ui = *ui_;
    const QString s = QStringLiteral("%s");
    mode_ = NewRequest(kModeVars, MVT_SV, true);
    mode_->BindComboBox(dot11ApMode, ui.CB_ApMode);
    mode_->SetStatusControl(StatusBar);
    status_ = NewRequest(kStatusVars, SVT_SV, true);
    status_->BindComboBox(dot11ARPSpoofingPreventionStatus, ui.CB_APPstatus);
    status_->SetStatusControl(StatusBar);
    // These messages replace status_'s own texts, so Save reports "Save OK!" or "Save Error!".
    status_->Texts.SetOk = QStringLiteral("Save OK!");
    status_->Texts.SetError = QStringLiteral("Save Error!");

    entry_ = NewRequest(kEntryVars, SVT_SV, false);
    entry_->Request.Timeout = 10000;
    entry_->BindFormat(dot11ARPSpoofingPreventionIpAddress, s, ui.Ed_IpAddress);
    // The MAC uses the "%h" format, while the IP uses "%s".
    entry_->BindFormat(dot11ARPSpoofingPreventionMacAddress, QStringLiteral("%h"), ui.Ed_MacAddress);
    entry_->BindComboBox(dot11ARPSpoofingPreventionAction, ui.CB_Action);
    entry_->SetStatusControl(StatusBar);
    entry_->Texts.SetError = QStringLiteral("Error!");

    list_ = NewRequest(kListVars, MVT_UMV, false);
    list_->Request.Timeout = 10000;
    list_->BindListView(ui.LV_ListView);
    // list_ binds the same IP and MAC edits as entry_. Selecting a hidden list row therefore fills
    // the edits, and entry_ then writes that pair.
    list_->BindFormat(dot11ARPSpoofingPreventionIndex, s, ui.Ed_Index);
    list_->BindFormat(dot11ARPSpoofingPreventionListIpAddress, s, ui.Ed_IpAddress);
    list_->BindFormat(dot11ARPSpoofingPreventionListMacAddress, QStringLiteral("%h"), ui.Ed_MacAddress);
    list_->SetStatusControl(StatusBar);
    visible_ =
        std::make_unique<HvVisibleList>(ui.LV_ListViewUser, *list_, [](const HvTableRow& row, QStringList& cells) {
            cells << row[dot11ARPSpoofingPreventionIndex] << row[dot11ARPSpoofingPreventionListIpAddress]
                  << row[dot11ARPSpoofingPreventionListMacAddress];
            return true;
        });
    // The editor writes entry_ and rereads the list through visible_. Its callbacks clear the
    // edits after a write, and after a refresh they also reset the delete buttons.
    editor_ = new HvTableEditor(this, *entry_, *visible_);
    editor_->FullTitle = QStringLiteral("Waring");
    editor_->FullText = kFull;
    editor_->OnWritten = [this](const HvSNMPError& e) { Guard([this, e] { CommandDone(e); }); };
    editor_->OnRefreshed = [this](const HvSNMPError&) { Guard([this] { ListDone(); }); };

    // The mode and status are read before the list. A Wireless Client forces the status to Disable
    // and locks the combo.
    mode_->Get();
    status_->Get();
    editor_->Refresh();
    const bool client = ui.CB_ApMode->currentText() == u"Wireless Client";
    if (client) kSwitch.SelectIn(*ui.CB_APPstatus, "Disable");
    ui.CB_APPstatus->setEnabled(!client);
    CB_APPstatusChange();
}

// Enabled depends on the combo showing kSwitch's "Enable" text.
bool TFM_ARPSpoofing::Enabled() const { return ui_->CB_APPstatus->currentText() == u"Enable"; }

void TFM_ARPSpoofing::CB_APPstatusChange() {
    Ui::FM_ARPSpoofing& ui = *ui_;
    const bool on = Enabled();
    for (QWidget* w : {static_cast<QWidget*>(ui.GB_AddGateway), static_cast<QWidget*>(ui.GB_GatewayList),
                       static_cast<QWidget*>(ui.Btn_Add), static_cast<QWidget*>(ui.Btn_Clear)})
        w->setEnabled(on);
    // Delete all needs at least one entry. Delete is only ever enabled when a row is selected, not
    // here.
    ui.Btn_Delall->setEnabled(on && ui.LV_ListViewUser->topLevelItemCount() > 0);
    if (!on) ui.Btn_Del->setEnabled(false);
}

void TFM_ARPSpoofing::LV_ListViewUserClick() {
    // This is null when nothing is selected, which also disables Delete.
    QTreeWidgetItem* row = visible_->SelectedHiddenRow();
    ui_->Btn_Del->setEnabled(row != nullptr);
    // The edits show the selected gateway.
    if (row) HvVisibleList::SelectAlone(ui_->LV_ListView, row);
}

void TFM_ARPSpoofing::Btn_ClearClick() {
    ui_->Ed_IpAddress->clear();
    ui_->Ed_MacAddress->clear();
}

void TFM_ARPSpoofing::Btn_AddClick() {
    Ui::FM_ARPSpoofing& ui = *ui_;
    const QString ip = ui.Ed_IpAddress->text();
    const QString mac = ui.Ed_MacAddress->text();
    const QTreeWidget* list = ui.LV_ListViewUser;
    HvSaveChecks checks(this);
    // The checks, in order: the IP is not empty, it is a valid host address, the MAC has exactly
    // 12 characters, it is a valid unicast MAC with its own message, and fewer than 8 entries
    // exist. With 8 rows the add is refused.
    checks.Require(!ip.isEmpty(), kWarning, QStringLiteral("The IP Address can not be blank!"), ui.Ed_IpAddress)
        .Require([&] { return HvInputChecks::IsValidHostIp(ip); }, kWarning,
                 QStringLiteral("Please input valid IP Address."), ui.Ed_IpAddress, HvSaveChecks::EmptyAndFocusEdit)
        .Require(mac.size() == 12, QStringLiteral("Error"), QStringLiteral("The length is 12 MAC Address."),
                 ui.Ed_MacAddress, HvSaveChecks::EmptyAndFocusEdit)
        .RequireOwnMessage([&] { return HvInputChecks::IsValidUnicastMac(mac, this); }, ui.Ed_MacAddress)
        .Require(list->topLevelItemCount() < kMaxEntries, QStringLiteral("Waring"), kFull);
    // The device's MAC texts are upper case; one typed in lower case is the same address.
    for (int i = 0; i < list->topLevelItemCount() && checks; ++i) {
        // The loop stops as soon as checks is false. IPs must differ exactly, while MACs are
        // compared without regard to case.
        const QTreeWidgetItem* row = list->topLevelItem(i);
        checks
            .Require(row->text(1) != ip, kWarning, QStringLiteral("The IP Address has already been added in the list!"),
                     ui.Ed_IpAddress)
            .Require(row->text(2).compare(mac, Qt::CaseInsensitive) != 0, kWarning,
                     QStringLiteral("The MAC Address has already been added in the list!"), ui.Ed_MacAddress);
    }
    if (!checks) return;
    // "add" is selected just before the write, so entry_ sends an add and not the action left from
    // an earlier delete.
    kAction.SelectIn(*ui.CB_Action, "add");
    editor_->Write();
}

void TFM_ARPSpoofing::Btn_DelClick() {
    QTreeWidgetItem* row = visible_->SelectedHiddenRow();
    if (!row) return;
    // The selected gateway is deleted, whatever the edits were changed to since.
    HvVisibleList::SelectAlone(ui_->LV_ListView, row);
    // With the row chosen and "del" selected, the write sends a delete of that pair.
    kAction.SelectIn(*ui_->CB_Action, "del");
    editor_->Write();
}

void TFM_ARPSpoofing::Btn_DelallClick() {
    if (!HvDialogs::Confirm(this, kWarning, QStringLiteral("Are you sure delete all the rules?"))) return;
    kAction.SelectIn(*ui_->CB_Action, "del");
    QTreeWidget* hidden = ui_->LV_ListView;
    // Asynchronous is 0 for these writes and is set back to 1 after them. The hidden list is read
    // again only by the Refresh once the loop ends.
    entry_->Asynchronous = 0;
    // A refused delete does not stop the others; the list read at the end shows what is left.
    for (int i = 0; i < hidden->topLevelItemCount(); ++i) {
        HvVisibleList::SelectAlone(hidden, hidden->topLevelItem(i));
        entry_->Set(false);
    }
    entry_->Asynchronous = 1;
    editor_->Refresh();
}

// Save writes only the on/off status; each gateway is written at its own Add or Delete.
void TFM_ARPSpoofing::Btn_SaveClick() { status_->Set(); }

// The edits are cleared after each write, whatever error came back.
void TFM_ARPSpoofing::CommandDone(const HvSNMPError&) { Btn_ClearClick(); }

void TFM_ARPSpoofing::ListDone() {
    Btn_ClearClick();
    // Delete waits for a new selection, and Delete all follows the new row count.
    ui_->Btn_Del->setEnabled(false);
    ui_->Btn_Delall->setEnabled(Enabled() && ui_->LV_ListViewUser->topLevelItemCount() > 0);
}
