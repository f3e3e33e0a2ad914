// SPDX-License-Identifier: GPL-3.0-or-later
#include "TFM_FilterMACACL.h"

#include "HvAclFile.h"
#include "HvDialogs.h"
#include "HvFileTransfer.h"
#include "HvInputChecks.h"
#include "HvMacPaste.h"
#include "HvOptionList.h"
#include "HvPageTftpServer.h"
#include "HvSNMPError.h"
#include "HvSNMPRequest2Edits.h"
#include "HvSNMPVarDef.h"
#include "HvSaveChecks.h"
#include "HvStationMac.h"
#include "HvStatusBar.h"
#include "HvTFTPMsg.h"
#include "HvTftpVars.h"
#include "HvTypingLimit.h"
#include "HvVisibleList.h"
#include "New_req2Edit.h"
#include "TFM_Waiting.h"
#include "ui_TFM_FilterMACACL.h"

#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSaveFile>
#include <QScopeGuard>
#include <QVBoxLayout>

#include <algorithm>

namespace {
using namespace HvSyntax;
using namespace HvAccess;

// Each list pairs the device's integer values with the texts its combo box shows, and the {0,
// nullptr} pair ends the list.
const HvOptionPair kZonePairs[] = {{0, "disable"}, {1, "enable"}, {0, nullptr}};
const HvOptionList kZone(kZonePairs);
const HvOptionPair kApModePairs[] = {
    {1, "Access Point"}, {2, "WDS with AP"}, {3, "WDS"}, {4, "Wireless Client"}, {0, nullptr}};
const HvOptionList kApMode(kApModePairs);
const HvOptionPair kAccessPairs[] = {{1, "Accept"}, {2, "Reject"}, {3, "Disable"}, {0, nullptr}};
const HvOptionList kAccess(kAccessPairs);
const HvOptionPair kBandPairs[] = {{0, "2.4GHz"}, {1, "5GHz"}, {0, nullptr}};
const HvOptionList kBand(kBandPairs);
const HvOptionPair kClientBandPairs[] = {{0, "A"}, {1, "B"}, {2, "G"}, {3, "N"}, {0, nullptr}};
const HvOptionList kClientBand(kClientBandPairs);
// Value 3 has no name here. The texts are what AuthenticationText maps for the client list.
const HvOptionPair kAuthenticationPairs[] = {
    {1, "opensystem"},    {2, "sharedkey"},     {4, "wpa-psk"},     {5, "wpa-eap"}, {6, "wpa2-psk"}, {7, "wpa2-eap"},
    {8, "wpa2-auto-psk"}, {9, "wpa2-auto-eap"}, {10, "802.1x/WEP"}, {11, "WEP"},    {0, nullptr},
};
const HvOptionList kAuthentication(kAuthenticationPairs);
const HvOptionPair kGetPairs[] = {{0, "nothing"}, {1, "get"}, {0, nullptr}};
const HvOptionList kGet(kGetPairs);

// A client MAC the device reports that is no station address is shown marked, and nothing
// on the page adds it to the list.
const QString kInvalidMacTip = QStringLiteral("Not a station MAC address: it cannot be added to the access list.");

// clang-format off
const HvSNMPVarDef kZoneVars[] = {
    {"1.3.6.1.4.1.171.10.37.35.2.1.3.3.7.1.1.1.1", "dot11ZoneDefenceControl", integer, readwrite, &kZone},
    {},
};
// Each table ends with an empty entry, and the enum after it numbers the table's rows in order.
// The enum values are therefore the item indexes that the Bind calls, ColumnOf and HvTableRow
// take.
enum ZoneItem { dot11ZoneDefenceControl };
const HvSNMPVarDef kModeVars[] = {
    {"1.3.6.1.4.1.171.10.37.35.2.1.3.3.1.1.1.28.1", "dot11ApMode", integer, readwrite, &kApMode},
    {},
};
enum ModeItem { dot11ApMode };
const HvSNMPVarDef kAccessVars[] = {
    {"1.3.6.1.4.1.171.10.37.35.2.1.3.3.2.3.2.1.1.1", "dot11MacAccessControl", integer, readwrite, &kAccess},
    {},
};
enum AccessItem { dot11MacAccessControl };
const HvSNMPVarDef kBandVars[] = {
    {"1.3.6.1.4.1.171.10.37.35.2.1.3.3.1.1.1.34.1", "dot11Band", integer, readwrite, &kBand},
    {},
};
enum BandItem { dot11Band };
const HvSNMPVarDef kClientVars[] = {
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
// This order must match kClientVars row for row; for example, dot11ClientMacAddress is 1 and
// dot11ClientRssi is 4.
enum ClientItem { dot11ClinetIndex, dot11ClientMacAddress, dot11ClientBand, dot11ClientAuthentication,
                  dot11ClientRssi, dot11ClientPsm, dot11SSIDIndex, dot11ClientUptime, dot11ActiveTime };
const HvSNMPVarDef kRefreshVars[] = {
    {"1.3.6.1.4.1.171.10.37.35.2.1.3.3.4.1.1.1.1", "dot11ClientInformationRefresh", integer, readwrite, &kGet},
    {},
};
enum RefreshItem { dot11ClientInformationRefresh };
const HvSNMPVarDef kAddVars[] = {
    {"1.3.6.1.4.1.171.10.37.35.2.1.3.3.2.3.2.1.2.1", "dot11MacAccessControlMacAddressAdd", macaddress, readwrite},
    {},
};
enum AddItem { dot11MacAccessControlMacAddressAdd };
const HvSNMPVarDef kDeleteVars[] = {
    {"1.3.6.1.4.1.171.10.37.35.2.1.3.3.2.3.2.1.3.1", "dot11MacAccessControlMacAddressDelete", macaddress, readwrite},
    {},
};
enum DeleteItem { dot11MacAccessControlMacAddressDelete };
const HvSNMPVarDef kAclVars[] = {
    {"1.3.6.1.4.1.171.10.37.35.2.1.3.3.2.3.3.1.1", "dot11MacAccessControlListIndex", integer, notaccess},
    {"1.3.6.1.4.1.171.10.37.35.2.1.3.3.2.3.3.1.2", "dot11MacAccessControlListMacAddress", macaddress, readwrite},
    {},
};
// Index 0 is the row index, which is bound to LA_Index; index 1 is the address, which is bound to
// Ed_MACAddr and is the column Btn_AddClick and Bt_DelClick search.
enum AclItem { dot11MacAccessControlListIndex, dot11MacAccessControlListMacAddress };
// clang-format on

const QString kUnused = QStringLiteral("000000000000");
const QString kWarning = QStringLiteral("Warning");
const QString kRefresh = QStringLiteral("Refresh...");
const QString kFailed = QStringLiteral("Fail to save the ACL file!");
const QString kAclFilter = QStringLiteral("*.acl (*.acl);;all files (*.*)");
const QString kTextFilter = QStringLiteral("Text files (*.txt);;all files (*.*)");

// The device's authentication names, as the user knows them.
QString AuthenticationText(const QString& value) {
    // Only these six device names are renamed, with "sharedkey" shown as "WEP". Any other value,
    // such as "wpa2-auto-psk", is returned unchanged.
    static const std::pair<const char*, const char*> shown[] = {
        {"opensystem", "OPEN"}, {"sharedkey", "WEP"},     {"wpa-psk", "WPA-PSK"},
        {"wpa-eap", "WPA-EAP"}, {"wpa2-psk", "WPA2-PSK"}, {"wpa2-eap", "WPA2-EAP"},
    };
    for (const auto& [device, text] : shown)
        if (value == QLatin1String(device)) return QString::fromLatin1(text);
    return value;
}

// Case is ignored, so "00aabbccddee" equals "00AABBCCDDEE".
bool SameMac(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Column `column` of every row of a list.
QStringList Column(const QTreeWidget* list, int column) {
    // The texts come back in row order, and an empty list gives an empty result.
    QStringList texts;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        texts << list->topLevelItem(i)->text(column);
    return texts;
}

}  // namespace

TFM_FilterMACACL::TFM_FilterMACACL(QWidget* parent)
    : HvPage(parent, "FM_FilterMACACL", QStringLiteral("Advanced \\ Wireless MAC ACL")),
      ui_(std::make_unique<Ui::FM_FilterMACACL>()) {
    // FormCreate runs after setupUi because it binds requests to the form's widgets. The column
    // widths and typing limits follow it.
    ui_->setupUi(this);
    UseFormStatusBar(ui_->StatusBar1);
    OnClick(ui_->Btn_Add, &TFM_FilterMACACL::Btn_AddClick);
    OnClick(ui_->Bt_Add, &TFM_FilterMACACL::Bt_AddClick);
    OnClick(ui_->Bt_Del, &TFM_FilterMACACL::Bt_DelClick);
    OnClick(ui_->Bt_Apply, &TFM_FilterMACACL::Bt_ApplyClick);
    OnClick(ui_->Btn_Browse, &TFM_FilterMACACL::Btn_BrowseClick);
    OnClick(ui_->Btn_Upload, &TFM_FilterMACACL::Btn_UploadClick);
    OnClick(ui_->Btn_Download, &TFM_FilterMACACL::Btn_DownloadClick);
    OnClick(ui_->Btn_Import, &TFM_FilterMACACL::Btn_ImportClick);
    OnClick(ui_->Btn_Export, &TFM_FilterMACACL::Btn_ExportClick);
    OnClick(ui_->Btn_AddClients, &TFM_FilterMACACL::Btn_AddClientsClick);
    connect(ui_->CB_AccessControl, &QComboBox::activated, this,
            [this] { Guard([this] { CB_AccessControlChange(); }); });
    connect(ui_->LV_ClientUser, &QTreeWidget::itemSelectionChanged, this,
            [this] { Guard([this] { LV_ClientUserClick(); }); });
    ui_->LV_ClientUser->setRootIsDecorated(false);
    ui_->LV_ClientUser->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui_->LV_ClientUser->setEditTriggers(QAbstractItemView::NoEditTriggers);
    HvVisibleList::MakeSortableAndCopyable(ui_->LV_ClientUser);
    Guard([this] { FormCreate(); });
    const int clientWidths[] = {110, 70, 45, 95, 50};
    for (int c = 0; c < int(std::size(clientWidths)); ++c)
        ui_->LV_ClientUser->setColumnWidth(c, clientWidths[c]);
    ui_->LV_UerMACAddress->setColumnWidth(0, 50);
    ui_->LV_UerMACAddress->setColumnWidth(1, 150);
    // Both edits take 12 characters, the exact length Btn_AddClick requires.
    HvTypingLimit::Set(ui_->Ed_MacAdd, 12);
    HvTypingLimit::Set(ui_->Ed_MacAdd2, 12);
    HvMacPaste::Install(ui_->Ed_MacAdd);
}

// The transfer talks to the TFTP service until it goes: before the service, not with the
// page's other children.
TFM_FilterMACACL::~TFM_FilterMACACL() { delete transfer_; }

// This list covers every table this page uses, including the shared TFTP parameter, upgrade and
// command tables.
std::vector<const HvSNMPVarDef*> TFM_FilterMACACL::VarTables() {
    return {kZoneVars, kModeVars,   kAccessVars, kBandVars,          kClientVars,         kRefreshVars,
            kAddVars,  kDeleteVars, kAclVars,    kTftpParameterVars, kUpgradeCommandVars, kTftpCommandVars};
}

void TFM_FilterMACACL::FormCreate() {
    Ui::FM_FilterMACACL& ui = *ui_;
    const QString hex = QStringLiteral("%h");
    zone_ = NewRequest(kZoneVars, MVT_SV, true);
    zone_->BindComboBox(dot11ZoneDefenceControl, ui.CB_ZoneStatus);
    mode_ = NewRequest(kModeVars, MVT_SV, true);
    mode_->BindComboBox(dot11ApMode, ui.Cbox_ACLAPmode);
    access_ = NewRequest(kAccessVars, MVT_SV, true);
    access_->BindComboBox(dot11MacAccessControl, ui.CB_AccessControl);
    access_->SetStatusControl(StatusBar);
    band_ = NewRequest(kBandVars, MVT_SV, true);
    band_->BindComboBox(dot11Band, ui.CB_Band);
    // These four values are read at once. The access box's text decides below whether the add
    // controls start enabled.
    zone_->Get();
    mode_->Get();
    access_->Get();
    band_->Get();
    ui.CB_Band->setEnabled(false);

    // The client table is read into the hidden LV_ClientTable; ClientListFill copies usable rows
    // into the visible LV_ClientUser.
    clients_ = NewRequest(kClientVars, MVT_UMV, false, 1);
    clients_->Request.Timeout = 10000;
    clients_->BindListView(ui.LV_ClientTable, true);
    clients_->SetStatusControl(StatusBar);
    clients_->OnGetDone = [this](HvSNMPRequest2Controls&, const HvSNMPError& e) {
        Guard([this, e] { ClientListFill(e); });
    };
    refresh_ = NewRequest(kRefreshVars, MVT_SV, false);
    refresh_->Request.Timeout = 1000;
    refresh_->BindComboBox(dot11ClientInformationRefresh, ui.CB_GetInfo);
    refresh_->OnSetDone = [this](HvSNMPRequest2Controls&, const HvSNMPError& e) {
        Guard([this, e] { RefreshReply(e); });
    };
    // Selecting "get" before Set means the write sends value 1. RefreshReply then reads the client
    // table, and ClientListFill shows it.
    kGet.SelectIn(*ui.CB_GetInfo, "get");
    ui.LV_ClientUser->clear();
    refresh_->Set();

    // Each request built here writes one edit's text in hex format, and its answer goes to
    // AfterChange, which re-reads both lists on success.
    auto change = [this](QLineEdit* edit, const HvSNMPVarDef* defs) {
        auto request = NewRequest(defs, MVT_SV, false);
        request->Request.Timeout = 10000;
        request->BindFormat(0, QStringLiteral("%h"), edit);
        request->SetStatusControl(StatusBar);
        request->OnSetDone = [this](HvSNMPRequest2Controls&, const HvSNMPError& e) {
            Guard([this, e] { AfterChange(e); });
        };
        return request;
    };
    // add_ and clientAdd_ write the same add variable from different edits: the typed address and
    // the address copied from the client list.
    add_ = change(ui.Ed_MacAdd, kAddVars);
    clientAdd_ = change(ui.Ed_MacAdd2, kAddVars);
    delete_ = change(ui.Ed_MACAddr, kDeleteVars);
    // Imported and chosen addresses go one after the other, each waiting for the device.
    import_ = NewRequest(kAddVars, MVT_SV, true);
    import_->BindFormat(dot11MacAccessControlMacAddressAdd, hex, ui.Ed_ImportMac);
    import_->SetStatusControl(StatusBar);

    // The full list reads every ACL row, unused ones included, into LV_GetMAC. Its row count is
    // the capacity CheckAclFile checks against.
    fullList_ = NewRequest(kAclVars, MVT_UMV, true, 1);
    fullList_->Request.Timeout = 2000;
    fullList_->BindListView(ui.LV_GetMAC, true);
    fullList_->BindControl(dot11MacAccessControlListIndex, ui.LA_Index);
    fullList_->BindFormat(dot11MacAccessControlListMacAddress, hex, ui.Ed_MACAddr);
    StatusBar->SetSimpleText(kRefresh);
    fullList_->Get();
    ui.Ed_MacAdd->clear();
    // Apply, Delete and closing stay blocked until visibleList_'s read reaches ListDone.
    SetListReady(false);

    // The visible list reads the same table but skips rows whose address is kUnused, so
    // LV_UerMACAddress holds only used entries.
    visibleList_ = std::make_unique<New_req2Edit>(this);
    visibleList_->Request.VarList.Assign(HvSNMPVarList(kAclVars, MVT_UMV, 1));
    visibleList_->Request.Timeout = 10000;
    visibleList_->SkipValue = kUnused.toStdString();
    visibleList_->SkipColumn = dot11MacAccessControlListMacAddress;
    visibleList_->BindListView(ui.LV_UerMACAddress, true);
    visibleList_->SetStatusControl(StatusBar);
    visibleList_->Texts.GetOk = QStringLiteral("Get OK!");
    New_req2Edit* visible = visibleList_.get();
    visibleList_->OnBeforeGet = [visible] { visible->RowNumber = 1; };
    visibleList_->OnGetDone = [this](HvSNMPRequest2Controls&, const HvSNMPError& e) {
        Guard([this, e] { ListDone(e); });
    };
    visibleList_->Get();
    StatusBar->SetSimpleText(kRefresh);

    // In Wireless Client mode access control is forced to Disable and locked, and the typed add is
    // turned off.
    const bool client = ui.Cbox_ACLAPmode->currentText() == u"Wireless Client";
    if (client) {
        kAccess.SelectIn(*ui.CB_AccessControl, "Disable");
        ui.Ed_MacAdd->setEnabled(false);
        ui.Btn_Add->setEnabled(false);
    } else {
        ui.Btn_Add->setEnabled(true);
    }
    ui.CB_AccessControl->setEnabled(!client);
    // This applies the Disable rule to the import and add-clients buttons. LV_ClientUserClick then
    // disables Bt_Add, since the client list was just cleared.
    CB_AccessControlChange();
    ui.CB_Band->setEnabled(false);
    LV_ClientUserClick();

    tftp_ = std::make_unique<HvPageTftpServer>(this, 300, 3);
    // transfer_ is a raw pointer deleted in the destructor body. That body runs before the tftp_
    // member is destroyed, which gives the order the destructor's comment asks for.
    transfer_ = new HvFileTransfer(this, *tftp_, {ui.Ed_TfpSrv, ui.Ed_UpgFile, ui.CB_TfpCom});
    transfer_->Parameters().Request.Timeout = 10000;
    transfer_->Command().Request.Timeout = 10000;
    transfer_->ProgressLabel = ui.LA_Progress;
    transfer_->OnCommandDone = [this](const HvSNMPError& e) { Guard([this, e] { TransferCommandReply(e); }); };
    transfer_->OnCancelled = [this] { Guard([this] { TransferCancelled(); }); };
    // upgrade_ sends the "getacl" command that ends an upload, and after a download it sends it
    // again. Its answer goes to UpgradeCommandReply.
    upgrade_ = NewRequest(kUpgradeCommandVars, SVT_SV, false);
    upgrade_->Request.Timeout = 30000;
    upgrade_->BindComboBox(0, ui.CB_UpgCom);
    upgrade_->SetStatusControl(StatusBar);
    upgrade_->OnSetDone = [this](HvSNMPRequest2Controls&, const HvSNMPError& e) {
        Guard([this, e] { UpgradeCommandReply(e); });
    };
}

void TFM_FilterMACACL::closeEvent(QCloseEvent* event) {
    // While listReady_ is false a list change or re-read is pending, and closing the window is
    // refused.
    if (!listReady_) {
        event->ignore();
        return;
    }
    HvPage::closeEvent(event);
}

void TFM_FilterMACACL::reject() {
    // Escape is likewise ignored while the lists are not ready.
    if (listReady_) HvPage::reject();
}

void TFM_FilterMACACL::SetListReady(bool ready) {
    // Apply and Delete follow the ready state; the add buttons are governed by the access control
    // and selection instead.
    listReady_ = ready;
    ui_->Bt_Apply->setEnabled(ready);
    ui_->Bt_Del->setEnabled(ready);
}

void TFM_FilterMACACL::RefreshReply(const HvSNMPError& e) {
    // A failed refresh write leaves the client list as it was, and the device's message is
    // appended to the status text.
    if (e.Code != 0) {
        StatusBar->SetSimpleText(QStringLiteral("Detect timed out!") + QString::fromStdString(e.Message));
        return;
    }
    clients_->Get();
    StatusBar->SetSimpleText(QStringLiteral("Get Client info...!"));
}

void TFM_FilterMACACL::ClientListFill(const HvSNMPError& e) {
    QTreeWidget* shown = ui_->LV_ClientUser;
    // A failed read leaves the hidden list's failure values: nothing to show from it.
    if (e.Code != 0) {
        LV_ClientUserClick();
        return;
    }
    shown->clear();
    const QTreeWidget* hidden = ui_->LV_ClientTable;
    for (int i = 0; i < hidden->topLevelItemCount(); ++i) {
        const HvTableRow row(*clients_, *hidden->topLevelItem(i));
        // Rows holding the all-zero address are skipped.
        if (row[dot11ClientMacAddress] == kUnused) continue;
        const QString mac = row[dot11ClientMacAddress];
        auto* item =
            new QTreeWidgetItem(shown, {HvStationMac::Shown(mac), row[dot11SSIDIndex], row[dot11ClientBand],
                                        AuthenticationText(row[dot11ClientAuthentication]), row[dot11ClientRssi]});
        // The raw device address goes in UserRole while column 0 shows HvStationMac::Shown. Later
        // code reads UserRole, never the shown text.
        item->setData(0, Qt::UserRole, mac);
        // Non-station addresses stay listed but carry the tip. LV_ClientUserClick and the
        // add-clients dialog refuse them.
        if (!HvStationMac::IsStation(mac)) item->setToolTip(0, kInvalidMacTip);
    }
    LV_ClientUserClick();
}

void TFM_FilterMACACL::LV_ClientUserClick() {
    const QList<QTreeWidgetItem*> selected = ui_->LV_ClientUser->selectedItems();
    // With no selection mac is empty and goes through the same station check.
    const QString mac = selected.isEmpty() ? QString() : selected.first()->data(0, Qt::UserRole).toString();
    // Bt_Add is enabled only for a selected station address while access control is not Disable.
    // The address goes to Ed_MacAdd2, which clientAdd_ writes.
    if (!HvStationMac::IsStation(mac) || ui_->CB_AccessControl->currentText() == u"Disable") {
        ui_->Bt_Add->setEnabled(false);
        return;
    }
    ui_->Ed_MacAdd2->setText(mac);
    ui_->Bt_Add->setEnabled(true);
}

void TFM_FilterMACACL::CB_AccessControlChange() {
    Ui::FM_FilterMACACL& ui = *ui_;
    // The zone state is read again on each change, before the warning check at the end.
    zone_->Get();
    const QString choice = ui.CB_AccessControl->currentText();
    const bool off = choice == u"Disable";
    ui.Ed_MacAdd->setEnabled(!off);
    ui.Btn_Add->setEnabled(!off);
    // Disable turns Bt_Add off; turning it back on is left to LV_ClientUserClick on the next
    // selection.
    if (off) ui.Bt_Add->setEnabled(false);
    // The list-wide additions follow the typed add.
    ui.Btn_Import->setEnabled(!off);
    ui.Btn_AddClients->setEnabled(!off);
    // The warning appears for Accept and Disable whenever the zone box shows enable.
    if (choice != u"Reject" && ui.CB_ZoneStatus->currentText() == u"enable")
        HvDialogs::Message(this, QStringLiteral("Waring"), QStringLiteral("Zone defence would be disable!"));
}

void TFM_FilterMACACL::Btn_AddClick() {
    QLineEdit* edit = ui_->Ed_MacAdd;
    const QString mac = edit->text();
    // Duplicates are checked against the full list's address column, where unused rows hold
    // kUnused; the second check already refuses that value.
    const QStringList listed = Column(ui_->LV_GetMAC, fullList_->ColumnOf(dot11MacAccessControlListMacAddress));
    const bool valid = HvSaveChecks(this)
                           .Require(mac.size() == 12, QStringLiteral("Error"),
                                    QStringLiteral("The length is 12 in MAC Address."), edit)
                           .Require(mac != kUnused, kWarning, QStringLiteral("Please input a valid MAC Address."), edit)
                           .RequireOwnMessage([&] { return HvInputChecks::IsValidUnicastMac(mac, this); }, edit)
                           .Require(
                               [&] {
                                   return std::none_of(listed.begin(), listed.end(),
                                                       [&](const QString& m) { return SameMac(m, mac); });
                               },
                               kWarning, QStringLiteral("Reject: The MAC already exists "));
    if (!valid) return;
    // The page stays not ready until AfterChange's re-read ends in ListDone, or until AfterChange
    // reports a failure.
    SetListReady(false);
    add_->Set();
}

void TFM_FilterMACACL::Bt_AddClick() {
    // With no client selected nothing is written, but Bt_Add is still turned off below.
    if (!ui_->LV_ClientUser->selectedItems().isEmpty()) {
        const QString mac = ui_->Ed_MacAdd2->text();
        if (!HvStationMac::IsStation(mac)) {
            HvDialogs::Message(this, kWarning, QStringLiteral("Invalid MAC Address."));
            return;
        }
        // Unlike Btn_AddClick, this looks for duplicates in the visible list's address column,
        // ignoring case.
        const QStringList listed = Column(ui_->LV_UerMACAddress, 1);
        if (std::any_of(listed.begin(), listed.end(), [&](const QString& m) { return SameMac(m, mac); })) {
            HvDialogs::Message(this, kWarning, QStringLiteral("The MAC already exists "));
            return;
        }
        clientAdd_->Set();
    }
    // Bt_Add goes off after every click; selecting a client again enables it.
    ui_->Bt_Add->setEnabled(false);
}

void TFM_FilterMACACL::Bt_DelClick() {
    const QList<QTreeWidgetItem*> selected = ui_->LV_UerMACAddress->selectedItems();
    if (selected.isEmpty()) return;
    // The address is taken from column 1 of the visible list and matched exactly against the full
    // list's address column.
    const QString mac = selected.first()->text(1);
    if (!HvDialogs::Confirm(this, kWarning, QStringLiteral("Are you sure that you want to delete this mac address?")))
        return;
    QTreeWidget* all = ui_->LV_GetMAC;
    const int column = fullList_->ColumnOf(dot11MacAccessControlListMacAddress);
    QTreeWidgetItem* row = nullptr;
    for (int i = 0; i < all->topLevelItemCount() && !row; ++i)
        if (all->topLevelItem(i)->text(column) == mac) row = all->topLevelItem(i);
    // The two lists were read at different times: an address no longer listed has nothing to delete.
    if (!row) return;
    // The full list's selection is moved to the row being deleted before Ed_MACAddr is filled and
    // written.
    HvVisibleList::SelectAlone(all, row);
    SetListReady(false);
    ui_->Ed_MACAddr->setText(mac);
    delete_->Set();
}

void TFM_FilterMACACL::ReadLists() {
    // Only the visible list's completion calls ListDone, which makes the page ready again.
    fullList_->Get();
    visibleList_->Get();
}

void TFM_FilterMACACL::AfterChange(const HvSNMPError& e) {
    // A failed write starts no re-read, so the page is made ready here.
    if (e.Code != 0) {
        SetListReady(true);
        return;
    }
    StatusBar->SetSimpleText(kRefresh);
    ReadLists();
    // Both add edits are cleared only after a successful write; a failure leaves the address for
    // another try.
    ui_->Ed_MacAdd->clear();
    ui_->Ed_MacAdd2->clear();
}

void TFM_FilterMACACL::ListDone(const HvSNMPError& e) {
    // ListDone makes the page ready even after a failed read. note_ from AddAddresses shows only
    // after a successful read, and is cleared either way so a later read cannot repeat it.
    SetListReady(true);
    if (e.Code == 0 && !note_.isEmpty()) StatusBar->SetSimpleText(note_);
    note_.clear();
}

void TFM_FilterMACACL::Bt_ApplyClick() {
    // Both writes run even if the first fails, and "Save OK!" needs both to report true.
    const bool mode = mode_->Set();
    const bool access = access_->Set();
    const QString result = mode && access ? QStringLiteral("Save OK!") : QStringLiteral("Save Fail!");
    // The client list is written in the background and its answer repeats the result; it is
    // not read again after it, which would put a read's line over the result.
    clients_->Texts.SetOk = result;
    clients_->Texts.SetError = QStringLiteral("Save Fail!");
    const bool clients = clients_->Set(false);
    // A failed client-list write turns the status into "Save Fail!" whatever mode and access gave.
    StatusBar->SetSimpleText(clients ? result : QStringLiteral("Save Fail!"));
}

void TFM_FilterMACACL::Btn_BrowseClick() {
    const QString path = HvDialogs::Current().OpenFileName(this, {}, {}, kAclFilter);
    // A cancelled dialog leaves the path edit unchanged.
    if (!path.isEmpty()) ui_->Ed_UpgFile->setText(path);
}

// The file goes to the device as it is; what the device could not take is refused here, with
// the reason, instead of the device's bare error.
bool TFM_FilterMACACL::CheckAclFile(const QString& path) {
    QFile file(path);
    QString problem;
    // The size is checked before opening, and then only MaxBytes + 1 bytes are read.
    if (file.size() > HvAclFile::MaxBytes) {
        problem = QStringLiteral("The file is too large for an ACL file (%1 bytes, at most %2).")
                      .arg(file.size())
                      .arg(HvAclFile::MaxBytes);
    } else if (!file.open(QIODevice::ReadOnly)) {
        problem = QStringLiteral("Cannot read %1: %2").arg(QDir::toNativeSeparators(path), file.errorString());
    } else {
        const HvAclRead read = HvAclFile::Read(file.read(HvAclFile::MaxBytes + 1));
        // Capacity is the full list's row count, unused rows included. For example, with 64 rows a
        // file of 70 addresses is refused; with 0 rows the count is not checked.
        const int capacity = ui_->LV_GetMAC->topLevelItemCount();
        if (read.tooLarge)
            problem =
                QStringLiteral("The file is too large for an ACL file (at most %1 bytes).").arg(HvAclFile::MaxBytes);
        else if (!read.Ok())
            problem =
                QStringLiteral("The ACL file is damaged: line %1 is not a station MAC address.").arg(read.badLine);
        else if (capacity > 0 && read.macs.size() > capacity)
            problem = QStringLiteral("The ACL file holds %1 addresses; the device keeps at most %2.")
                          .arg(read.macs.size())
                          .arg(capacity);
    }
    if (problem.isEmpty()) return true;
    HvDialogs::Message(this, kWarning, problem);
    return false;
}

// Stops before the command (no PC address, no TFTP service): nothing runs, the page is usable.
bool TFM_FilterMACACL::StartTransfer(const QString& path, int mode, const char* command) {
    progress_ = TFM_Waiting::ShowProgress(this, QStringLiteral("Please wait..."),
                                          mode == HvTFTPMsg::ReadRequest ? QStringLiteral("Sending the ACL file...")
                                                                         : QStringLiteral("Saving the ACL file..."));
    bool started = false;
    // The guard runs on every return. If Start fails it clears both flags and closes the progress
    // window; after a successful start, the reply handlers do that.
    const auto end = qScopeGuard([&] {
        if (started) return;
        updating_ = saving_ = false;
        progress_.reset();
    });
    started = transfer_->Start(path, mode, command);
    return started;
}

void TFM_FilterMACACL::Btn_UploadClick() {
    if (!transfer_) return;
    const QString path = ui_->Ed_UpgFile->text();
    if (path.isEmpty()) {
        HvDialogs::Message(this, kWarning, QStringLiteral("Empty file is not accepted."));
        return;
    }
    // ".ACL" may appear anywhere in the upper-cased path, so "list.acl.bak" also passes.
    if (!QFileInfo(path).isFile() || !path.toUpper().contains(QStringLiteral(".ACL"))) {
        HvDialogs::Message(this, kWarning, QStringLiteral("File format error! Please try again!"));
        return;
    }
    if (!CheckAclFile(path)) return;
    // saving_ false makes TransferCommandReply ignore the "Get" answer, and updating_ marks an
    // upload for TransferCancelled and UpgradeCommandReply.
    saving_ = false;
    updating_ = true;
    // The transfer is started first, and "getacl" is sent only if that start succeeds.
    if (!StartTransfer(path, HvTFTPMsg::ReadRequest, "Get")) return;
    kUpgradeCommandOptions.SelectIn(*ui_->CB_UpgCom, "getacl");
    upgrade_->Set();
    ui_->Ed_UpgFile->setText(path);
}

void TFM_FilterMACACL::Btn_DownloadClick() {
    if (!transfer_) return;
    const QString chosen = HvDialogs::Current().SaveFileName(this, {}, {}, kAclFilter);
    if (chosen.isEmpty()) return;
    ui_->Ed_SaveFile->setText(chosen);
    QString path = chosen;
    // cut is the last separator of either kind, or -1, which makes mid(0) the whole path.
    // "C:\\out\\list" becomes "C:\\out\\list.acl", while a folder named "x.acl" does not count.
    const qsizetype cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    if (!path.mid(cut + 1).toUpper().contains(QStringLiteral(".ACL"))) path += QStringLiteral(".acl");
    // saving_ is set before the start so that StartTransfer can clear it if the start fails.
    saving_ = true;
    StartTransfer(path, HvTFTPMsg::WriteRequest, "putacl");
    ui_->Ed_UpgFile->clear();
}

void TFM_FilterMACACL::TransferCommandReply(const HvSNMPError& e) {
    // A download alone reaches past this line; an upload finishes in UpgradeCommandReply.
    if (!saving_) return;  // the "Get" of an upload: its "getacl" answers
    if (e.Code != 0) {
        saving_ = false;
        progress_.reset();
        HvDialogs::Message(this, QStringLiteral("ERROR"), kFailed);
        return;
    }
    // The "getacl" sent here goes out with updating_ already false. UpgradeCommandReply therefore
    // only reports an error for it and otherwise returns early.
    kUpgradeCommandOptions.SelectIn(*ui_->CB_UpgCom, "getacl");
    upgrade_->Set();
    updating_ = false;
    progress_.reset();
    HvDialogs::Message(this, QStringLiteral("OK"), QStringLiteral("The ACL file saved successfully!"));
}

// The device was told "getacl" along with the fetch; with nothing fetched it refuses it, and
// that answer, not news after a cancel, ends the upload quietly.
void TFM_FilterMACACL::TransferCancelled() {
    saving_ = false;
    // While an upload's "getacl" is still pending, that answer ends the upload. Its error box is
    // turned off and cancelled_ tells UpgradeCommandReply to finish quietly.
    if (updating_ && upgrade_->Busy) {
        cancelled_ = true;
        upgrade_->ErrorBox = false;
        return;
    }
    updating_ = false;
    progress_.reset();
}

void TFM_FilterMACACL::UpgradeCommandReply(const HvSNMPError& e) {
    // After a cancel the error box is turned back on and the status shows the cancel text.
    if (cancelled_) {
        cancelled_ = updating_ = false;
        upgrade_->ErrorBox = true;
        progress_.reset();
        StatusBar->SetSimpleText(HvFileTransfer::CancelledText);
        return;
    }
    // A failed command ends an upload or a download the same way.
    if (e.Code != 0) {
        updating_ = false;
        progress_.reset();
        HvDialogs::Message(this, QStringLiteral("ERROR"), kFailed);
        return;
    }
    // A download's "getacl" succeeds here with nothing left to do.
    if (!updating_) return;
    progress_.reset();
    TFM_Waiting::Run(this, 4, {}, {}, QStringLiteral("Updating ACL file..."));
    HvDialogs::Message(this, QStringLiteral("OK"), QStringLiteral("The ACL file update successfully!"));
    StatusBar->SetSimpleText(kRefresh);
    // After an upload the access value and both lists are read again, and the page is not ready
    // until ListDone.
    SetListReady(false);
    access_->Get();
    ReadLists();
    ui_->Ed_MacAdd->clear();
    ui_->Ed_MacAdd2->clear();
    setEnabled(true);
}

// These are the addresses of the used ACL rows only, as shown in column 1 of the visible list.
QStringList TFM_FilterMACACL::ListedMacs() const { return Column(ui_->LV_UerMACAddress, 1); }

void TFM_FilterMACACL::Btn_ExportClick() {
    const QString path = HvDialogs::Current().SaveFileName(this, {}, {}, kTextFilter);
    if (path.isEmpty()) return;
    const QStringList macs = ListedMacs();
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // export leaves any existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(HvAclFile::Write(macs)) < 0 || !file.commit()) {
        HvDialogs::Message(
            this, QStringLiteral("Error"),
            QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(path), file.errorString()));
        return;
    }
    StatusBar->SetSimpleText(
        QStringLiteral("%1 addresses exported to %2").arg(macs.size()).arg(QDir::toNativeSeparators(path)));
}

void TFM_FilterMACACL::Btn_ImportClick() {
    const QString path = HvDialogs::Current().OpenFileName(this, {}, {}, kTextFilter);
    if (path.isEmpty()) return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        HvDialogs::Message(
            this, kWarning,
            QStringLiteral("Cannot read %1: %2").arg(QDir::toNativeSeparators(path), file.errorString()));
        return;
    }
    // One bad line or an oversized file rejects the whole import, and nothing is written to the
    // device.
    const HvAclRead read = HvAclFile::Read(file.read(HvAclFile::MaxBytes + 1));
    if (read.tooLarge) {
        HvDialogs::Message(
            this, kWarning,
            QStringLiteral("The file is too large for a MAC list (at most %1 bytes).").arg(HvAclFile::MaxBytes));
        return;
    }
    if (!read.Ok()) {
        HvDialogs::Message(
            this, kWarning,
            QStringLiteral("Nothing was imported: line %1 is not a station MAC address.").arg(read.badLine));
        return;
    }
    AddAddresses(read.macs);
}

void TFM_FilterMACACL::Btn_AddClientsClick() {
    const QStringList listed = ListedMacs();
    auto* dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("DL_AddClients"));
    dialog->setWindowTitle(QStringLiteral("Add connected clients"));
    // The dialog deletes itself when closed, and open() returns at once, so the rest runs in the
    // button handlers.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(dialog);
    auto* stations = Named(new QListWidget(dialog), "LB_Clients");
    layout->addWidget(stations);
    const QTreeWidget* clients = ui_->LV_ClientUser;
    for (int i = 0; i < clients->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = clients->topLevelItem(i);
        const QString mac = row->data(0, Qt::UserRole).toString();
        // Clients already in the access list are left out, ignoring case.
        if (std::any_of(listed.begin(), listed.end(), [&](const QString& m) { return SameMac(m, mac); })) continue;
        auto* item = new QListWidgetItem(
            QStringLiteral("%1   %2   %3").arg(HvStationMac::Shown(mac), row->text(1), row->text(3)), stations);
        item->setData(Qt::UserRole, mac);
        // Station addresses start checked. Other addresses are shown disabled, unchecked and not
        // checkable, with the same tip as the client list.
        if (HvStationMac::IsStation(mac)) {
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Checked);
        } else {
            item->setCheckState(Qt::Unchecked);
            item->setFlags(item->flags() & ~(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled));
            item->setToolTip(kInvalidMacTip);
        }
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, dialog);
    QPushButton* add = Named(buttons->addButton(QStringLiteral("Add"), QDialogButtonBox::AcceptRole), "Btn_AddChosen");
    // With no entry left, Add stays disabled and a label explains why.
    add->setEnabled(stations->count() > 0);
    layout->addWidget(buttons);
    if (stations->count() == 0)
        layout->insertWidget(0, new QLabel(QStringLiteral("Every connected client is listed already."), dialog));
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::accepted, dialog, [this, dialog, stations] {
        QStringList chosen;
        // The station check is repeated on acceptance, so only checked station addresses are
        // passed on.
        for (int i = 0; i < stations->count(); ++i)
            if (const QListWidgetItem* item = stations->item(i);
                item->checkState() == Qt::Checked && HvStationMac::IsStation(item->data(Qt::UserRole).toString()))
                chosen << item->data(Qt::UserRole).toString();
        dialog->accept();
        // chosen is captured by value because the dialog, with its list, is deleted after accept.
        Guard([this, chosen] { AddAddresses(chosen); });
    });
    dialog->open();
}

// Each new address in turn, as the typed add would write it; a refusal (the list is full)
// stops there, and the lists are read again either way.
void TFM_FilterMACACL::AddAddresses(const QStringList& macs) {
    // Addresses already in the visible list are dropped, ignoring case.
    const QStringList listed = ListedMacs();
    QStringList adding;
    for (const QString& mac : macs)
        if (std::none_of(listed.begin(), listed.end(), [&](const QString& m) { return SameMac(m, mac); }))
            adding << mac;
    if (adding.isEmpty()) {
        StatusBar->SetSimpleText(QStringLiteral("Nothing to add: every address is listed already."));
        return;
    }
    // The page stays not ready until ReadLists ends in ListDone, which also shows note_.
    SetListReady(false);
    int added = 0;
    for (const QString& mac : adding) {
        ui_->Ed_ImportMac->setText(mac);
        // A false result from a write stops the loop. For example, with 5 to add and the 4th
        // refused, the note reads "3 of 5 addresses added."
        if (!import_->Set()) break;
        ++added;
    }
    note_ = QStringLiteral("%1 of %2 addresses added.").arg(added).arg(adding.size());
    ReadLists();
}
