// SPDX-License-Identifier: GPL-3.0-or-later
#include "TFM_APArray.h"

#include "HvInputChecks.h"
#include "HvOptionList.h"
#include "HvRadioGroup.h"
#include "HvSNMPError.h"
#include "HvSNMPRequest2Edits.h"
#include "HvSNMPVarDef.h"
#include "HvSaveChecks.h"
#include "HvStatusBar.h"
#include "HvTriggeredList.h"
#include "HvTypingLimit.h"
#include "HvVisibleList.h"
#include "New_req2Edit.h"
#include "ui_TFM_APArray.h"

namespace {
using namespace HvSyntax;
using namespace HvAccess;

// Each list pairs a number with a text and ends with a {0, nullptr} entry.
const HvOptionPair kApModePairs[] = {
    {1, "Access Point"}, {2, "WDS with AP"}, {3, "WDS"}, {4, "Wireless Client"}, {0, nullptr}};
const HvOptionList kApMode(kApModePairs);
const HvOptionPair kStatusPairs[] = {{0, "Disable"}, {1, "Enable"}, {0, nullptr}};
const HvOptionList kStatus(kStatusPairs);
const HvOptionPair kArrayModePairs[] = {{1, "master"}, {2, "masterbackup"}, {3, "slave"}, {0, nullptr}};
const HvOptionList kArrayMode(kArrayModePairs);
const HvOptionPair kRefreshPairs[] = {{0, "nothing"}, {1, "refresh"}, {0, nullptr}};
const HvOptionList kRefresh(kRefreshPairs);
const HvOptionPair kMemberRolePairs[] = {{1, "Master"}, {2, "Masterbackup"}, {3, "Slave"}, {0, nullptr}};
const HvOptionList kMemberRole(kMemberRolePairs);
const HvOptionPair kSyncPairs[] = {{0, "disable"}, {1, "enable"}, {0, nullptr}};
const HvOptionList kSync(kSyncPairs);

// clang-format off
const HvSNMPVarDef kModeVars[] = {
    {"1.3.6.1.4.1.171.10.37.35.2.1.3.3.1.1.1.28.1", "dot11ApMode", integer, readwrite, &kApMode},
    {},
};
// Each enum names its table's rows in order, so a value is a row's position. The Bind calls use
// these values, so adding a row without its enumerator shifts every binding after it.
enum ModeItem { dot11ApMode };
const HvSNMPVarDef kSettingsVars[] = {
    {"1.3.6.1.4.1.171.10.37.35.3.11.1.1.1", "dot11APArrayStatus", integer, readwrite, &kStatus},
    {"1.3.6.1.4.1.171.10.37.35.3.11.1.1.2", "dot11APArrayModeSelect", integer, readwrite, &kArrayMode},
    {"1.3.6.1.4.1.171.10.37.35.3.11.1.1.3", "dot11ApArrayName", displaystr, readwrite},
    {"1.3.6.1.4.1.171.10.37.35.3.11.1.1.4", "dot11ApArrayPassword", displaystr, readwrite},
    {},
};
enum SettingsItem { dot11APArrayStatus, dot11APArrayModeSelect, dot11ApArrayName, dot11ApArrayPassword };
const HvSNMPVarDef kScanTriggerVars[] = {
    {"1.3.6.1.4.1.171.10.37.35.3.11.1.2.1.1.0", "dot11ApArrayScan", integer, readwrite, &kRefresh},
    {},
};
enum ScanTriggerItem { dot11ApArrayScan };
// The device names these columns by their captions.
const HvSNMPVarDef kScanListVars[] = {
    {"1.3.6.1.4.1.171.10.37.35.3.11.1.2.1.3.1.1.1", " ", integer, notaccess},
    {"1.3.6.1.4.1.171.10.37.35.3.11.1.2.1.3.1.1.2", "Array Name", displaystr, readonly},
    {"1.3.6.1.4.1.171.10.37.35.3.11.1.2.1.3.1.1.3", "Master IP", ipaddress, readonly},
    {"1.3.6.1.4.1.171.10.37.35.3.11.1.2.1.3.1.1.4", "MAC", macaddress, readonly},
    {"1.3.6.1.4.1.171.10.37.35.3.11.1.2.1.3.1.1.5", "Master", integer, readonly},
    {"1.3.6.1.4.1.171.10.37.35.3.11.1.2.1.3.1.1.6", "Backup Master", integer, readonly},
    {"1.3.6.1.4.1.171.10.37.35.3.11.1.2.1.3.1.1.7", "Slaver", integer, readonly},
    {"1.3.6.1.4.1.171.10.37.35.3.11.1.2.1.3.1.1.8", "Total", integer, readonly},
    {},
};
// These values also index the cells of a scanned row in the arrays_ filter. ScanIndex is the one
// column that filter leaves out.
enum ScanListItem { ScanIndex, ArrayName, MasterIp, Mac, Masters, BackupMasters, Slaves, Total };
const HvSNMPVarDef kMemberVars[] = {
    {"1.3.6.1.4.1.171.10.37.35.3.11.2.1.1.1", "dot11APArrayMeberListIndex", integer, notaccess},
    {"1.3.6.1.4.1.171.10.37.35.3.11.2.1.1.3", "dot11APArrayMeberListRole", integer, readonly, &kMemberRole},
    {"1.3.6.1.4.1.171.10.37.35.3.11.2.1.1.4", "dot11APArrayMeberListIP", ipaddress, readonly},
    {"1.3.6.1.4.1.171.10.37.35.3.11.2.1.1.5", "dot11APArrayMeberListMac", macaddress, readonly},
    {"1.3.6.1.4.1.171.10.37.35.3.11.2.1.1.6", "dot11APArrayMeberListLoacation", displaystr, readonly},
    {},
};
enum MemberItem { dot11APArrayMeberListIndex, dot11APArrayMeberListRole, dot11APArrayMeberListIP,
                  dot11APArrayMeberListMac, dot11APArrayMeberListLoacation };
// Builds one row per shared setting: an OID ending in ".n.1", the name as text, integer,
// read-write, and the enable/disable options. For example, SYNC(2, x) ends in "...3.1.1.2.1".
#define SYNC(n, name) {"1.3.6.1.4.1.171.10.37.35.3.11.3.1.1." #n ".1", #name, integer, readwrite, &kSync}
const HvSNMPVarDef kSyncVars[] = {
    SYNC(2, dot11APArraySyncSSIDStatus),             SYNC(3, dot11APArraySyncSsidHiddenStatus),
    SYNC(4, dot11APArraySyncAutoChannelStatus),      SYNC(5, dot11APArraySyncChannelWidthStatus),
    SYNC(6, dot11APArraySyncSecurityStatus),         SYNC(7, dot11APArraySyncFixedRateStatus),
    SYNC(8, dot11APArraySyncBeaconIntervalStatus),   SYNC(9, dot11APArraySyncDtimStatus),
    SYNC(10, dot11APArraySyncTxPowerStatus),         SYNC(11, dot11APArraySyncWMMStatus),
    SYNC(12, dot11APArraySyncAckTimeoutStatus),      SYNC(13, dot11APArraySyncShortGIStatus),
    SYNC(14, dot11APArraySyncIgmpSnoopStatus),       SYNC(15, dot11APArraySyncConnectionLimitStatus),
    SYNC(16, dot11APArraySyncLinkIntegrityStatus),   SYNC(17, dot11APArraySyncMultiSsidStatus),
    SYNC(18, dot11APArraySyncMultiSsidHiddenStatus), SYNC(19, dot11APArraySyncMultiSsidSecurityStatus),
    SYNC(20, dot11APArraySyncMultiSsidWMMStatus),    SYNC(21, dot11APArraySyncQOSStatus),
    SYNC(22, dot11APArraySyncVlanStatus),            SYNC(23, dot11APArraySyncScheduleStatus),
    SYNC(24, dot11APArraySyncTimeStatus),            SYNC(25, dot11APArraySyncLogStatus),
    SYNC(26, dot11APArraySyncAdminLimitStatus),      SYNC(27, dot11APArraySyncSystemStatus),
    SYNC(28, dot11APArraySyncConsoleProtocolStatus), SYNC(29, dot11APArraySyncSnmpStatus),
    SYNC(30, dot11APArraySyncPingCtlStatus),         SYNC(31, dot11APArraySyncDhcpStatus),
    SYNC(32, dot11APArraySyncLoginStatus),           SYNC(33, dot11APArraySyncAclStatus),
    SYNC(34, dot11APArraySyncBandStatus),
    {},
};
#undef SYNC
// The check box of each synchronised setting, in the table's order.
const char* const kSyncBoxes[] = {
    "CheckBox1",  "CheckBox4",  "CheckBox2",  "CheckBox5",  "CheckBox3",  "CheckBox6",  "CheckBox12",
    "CheckBox7",  "CheckBox13", "CheckBox8",  "CheckBox14", "CheckBox9",  "CheckBox15", "CheckBox16",
    "CheckBox10", "CheckBox17", "CheckBox20", "CheckBox18", "CheckBox21", "CheckBox25", "CheckBox19",
    "CheckBox22", "CheckBox24", "CheckBox26", "CheckBox27", "CheckBox30", "CheckBox31", "CheckBox29",
    "CheckBox32", "CheckBox23", "CheckBox28", "CheckBox11", "chk_Band"};
// clang-format on

const QString kWarning = QStringLiteral("Warning");
const QString kError = QStringLiteral("Error");
}  // namespace

TFM_APArray::TFM_APArray(QWidget* parent)
    : HvPage(parent, "FM_APArray", QStringLiteral("Advanced \\  AP Array")), ui_(std::make_unique<Ui::FM_APArray>()) {
    // The widgets must exist before the click handlers and FormCreate bind them.
    ui_->setupUi(this);
    UseFormStatusBar(ui_->StatusBar1);
    OnClick(ui_->Chk_APArray, &TFM_APArray::Chk_APArrayClick);
    OnClick(ui_->Bt_Scan, &TFM_APArray::Bt_ScanClick);
    OnClick(ui_->Btn_Clearall, &TFM_APArray::Btn_ClearallClick);
    OnClick(ui_->Bt_ArraySave, &TFM_APArray::Bt_ArraySaveClick);
    ui_->RadioGroup1->SetItems({QStringLiteral("Master"), QStringLiteral("Backup Master"), QStringLiteral("Slave")});
    ui_->RadioGroup1->SetColumns(3);
    ui_->LV_CurrentMem->setColumnWidth(2, 100);
    ui_->LV_CurrentMem->setColumnWidth(3, 100);
    HvVisibleList::MakeSortableAndCopyable(ui_->LV_CurrentMem);
    // FormCreate builds every request and does the first reads. The 32-character typing limits are
    // set after it.
    Guard([this] { FormCreate(); });
    HvTypingLimit::Set(ui_->Ed_APArrayName, 32);
    HvTypingLimit::Set(ui_->Ed_APArrayPW, 32);
}

TFM_APArray::~TFM_APArray() = default;

std::vector<const HvSNMPVarDef*> TFM_APArray::VarTables() {
    return {kModeVars, kSettingsVars, kScanTriggerVars, kScanListVars, kMemberVars, kSyncVars};
}

void TFM_APArray::FormCreate() {
    Ui::FM_APArray& ui = *ui_;
    const QString s = QStringLiteral("%s");
    // mode_ only tells whether the device is in the mode the array needs; this page never writes
    // it.
    mode_ = NewRequest(kModeVars, MVT_SV, true);
    mode_->BindComboBox(dot11ApMode, ui.Cbox_apmode);
    mode_->SetStatusControl(StatusBar);

    settings_ = NewRequest(kSettingsVars, SVT_SV, true);
    settings_->BindControl(dot11APArrayStatus, ui.Chk_APArray);
    settings_->BindComboBox(dot11APArrayModeSelect, ui.Cbox_ArrayMode);
    settings_->BindFormat(dot11ApArrayName, s, ui.Ed_APArrayName);
    settings_->BindFormat(dot11ApArrayPassword, s, ui.Ed_APArrayPW);
    settings_->SetStatusControl(StatusBar);

    scanTrigger_ = NewRequest(kScanTriggerVars, MVT_SV, false);
    // The scan requests and the member request get a longer Timeout of 10000.
    scanTrigger_->Request.Timeout = 10000;
    scanTrigger_->BindComboBox(dot11ApArrayScan, ui.Cbox_Scan);
    scanTrigger_->SetStatusControl(StatusBar);

    scanList_ = NewRequest(kScanListVars, MVT_UMV, false);
    scanList_->Request.Timeout = 10000;
    scanList_->BindListView(ui.LV_ApArrayList);
    scanList_->SetStatusControl(StatusBar);
    // arrays_ copies each row of the scan list into the visible list without its index column. The
    // filter returns true, so every row is shown.
    arrays_ = std::make_unique<HvVisibleList>(ui.LV_ApArrayListUser, *scanList_,
                                              [](const HvTableRow& row, QStringList& cells) {
                                                  cells << row[ArrayName] << row[MasterIp] << row[Mac] << row[Masters]
                                                        << row[BackupMasters] << row[Slaves] << row[Total];
                                                  return true;
                                              });
    scan_ = new HvTriggeredList(this, scanTrigger_.get(), *arrays_);
    // The device refreshes its member list with the scan.
    scan_->OnTriggered = [this] { Guard([this] { ReadMembers(); }); };

    members_ = std::make_unique<New_req2Edit>(this);
    // members_ gets its variable list directly and starts at row 1. ReadMembers sets RowNumber
    // back to 1 before each read.
    members_->Request.VarList.Assign(HvSNMPVarList(kMemberVars, MVT_UMV, 1));
    members_->Request.Timeout = 10000;
    members_->BindListView(ui.LV_CurrentMem);
    members_->SetStatusControl(StatusBar);
    // After each member read, the connection label follows whether any member row arrived.
    members_->OnGetDone = [this](HvSNMPRequest2Controls&, const HvSNMPError&) { ShowConnection(); };

    synced_ = NewRequest(kSyncVars, MVT_SV, true);
    // Box i is bound to row i of kSyncVars. Both lists hold 33 entries, for settings 2 to 34, and
    // they must keep the same length and order.
    for (int i = 0; i < int(std::size(kSyncBoxes)); ++i)
        synced_->BindControl(i, findChild<QCheckBox*>(QString::fromLatin1(kSyncBoxes[i])));
    synced_->SetStatusControl(StatusBar);

    // ReadSettings runs first, so ArrayWasEnabled and the radio group come from the device. After
    // that, the mode read decides whether the check box may be used, and currentIndex 0 is taken
    // as the access point mode.
    ReadSettings();
    // The array works only while the device is an access point.
    if (mode_->Get() && ui.Cbox_apmode->currentIndex() != 0) {
        // Outside that mode the array is switched off and locked, and the dependent controls are
        // disabled with it.
        ui.Chk_APArray->setChecked(false);
        ui.Chk_APArray->setEnabled(false);
        Chk_APArrayClick();
    }
    synced_->Get();
    ReadMembers();
    // This runs again on every path, so the enabled controls match the check box after the member
    // and sync reads.
    Chk_APArrayClick();
}

// The password is never read: the edit stays empty unless the user types a new one.
void TFM_APArray::ReadSettings() {
    // Marking the password invalid leaves it out of the read. It has to be set again on each read
    // because Bt_ArraySaveClick may have made it readwrite just before calling this.
    settings_->Request.VarList.Item(dot11ApArrayPassword).Access = invalid;
    settings_->Get();
    // This records the device's stored state, not later clicks on the check box. So Scan stays off
    // until an enabled array has been saved and read back.
    ArrayWasEnabled = ui_->Chk_APArray->isChecked();
    // The radio group mirrors the mode combo by index: Master, Backup Master and Slave in the
    // order of kArrayModePairs.
    ui_->RadioGroup1->SetItemIndex(ui_->Cbox_ArrayMode->currentIndex());
}

void TFM_APArray::ReadMembers() {
    // The list is cleared first, so ShowConnection, which runs when the read is done, counts only
    // this read's rows.
    ui_->LV_CurrentMem->clear();
    members_->RowNumber = 1;
    members_->Get();
}

void TFM_APArray::ShowConnection() {
    // Any member row at all counts as connected.
    ui_->Lb_ConnectStatus->setText(ui_->LV_CurrentMem->topLevelItemCount() > 0 ? QStringLiteral("Connect")
                                                                               : QStringLiteral("Disconnect"));
}

void TFM_APArray::Chk_APArrayClick() {
    Ui::FM_APArray& ui = *ui_;
    const bool on = ui.Chk_APArray->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{ui.Ed_APArrayName, ui.Ed_APArrayPW, ui.RadioGroup1,
                                                      ui.Btn_Clearall, ui.PC_ParameterSet})
        w->setEnabled(on);
    // Scan also needs the array to have been on at the last read, not just checked now.
    ui.Bt_Scan->setEnabled(on && ArrayWasEnabled);
}

void TFM_APArray::Bt_ScanClick() {
    // The scan combo is set to "refresh" before the trigger starts, so that is the value the
    // trigger writes.
    kRefresh.SelectIn(*ui_->Cbox_Scan, "refresh");
    scan_->Start();
}

void TFM_APArray::Btn_ClearallClick() {
    // This only unticks the boxes; nothing is sent until Save writes synced_.
    for (const char* name : kSyncBoxes)
        findChild<QCheckBox*>(QString::fromLatin1(name))->setChecked(false);
}

void TFM_APArray::Bt_ArraySaveClick() {
    Ui::FM_APArray& ui = *ui_;
    // The radio choice is copied into the combo bound to dot11APArrayModeSelect, so the Set below
    // writes it.
    ui.Cbox_ArrayMode->setCurrentIndex(ui.RadioGroup1->ItemIndex());
    const QString name = ui.Ed_APArrayName->text();
    // The name must not be empty, must not start or end with a space, and must be ASCII text. For
    // example, " ap1" fails on its leading space.
    const bool valid =
        HvSaveChecks(this)
            .Require(!name.isEmpty(), kWarning, QStringLiteral("The AP Array Name field can not be blank."),
                     ui.Ed_APArrayName)
            .Require(!name.startsWith(u' '), kError, QStringLiteral("The first character can't be blank."),
                     ui.Ed_APArrayName)
            .Require(!name.endsWith(u' '), kError,
                     QStringLiteral("The first character and last character can't be blank."), ui.Ed_APArrayName)
            .Require(HvInputChecks::IsAsciiText(name), kWarning,
                     QStringLiteral("There are some invalid characters in the AP Array Name field.Please check it."),
                     ui.Ed_APArrayName);
    if (!valid) return;
    // The password goes to the device only when the user typed one.
    const bool newPassword = !ui.Ed_APArrayPW->text().isEmpty();
    // A typed password is written, and the edit is emptied after a successful save, so it is never
    // shown back.
    settings_->Request.VarList.Item(dot11ApArrayPassword).Access = newPassword ? readwrite : invalid;
    bool saved = settings_->Set();
    if (saved && newPassword) ui.Ed_APArrayPW->clear();
    // scanList_ runs with Asynchronous 0 for its write and is then set back to 1, and arrays_ is
    // rebuilt from it once the write returns.
    scanList_->Asynchronous = 0;
    // The Set is called before && saved so an earlier failure cannot short-circuit this write. The
    // same holds for synced_ below.
    saved = scanList_->Set() && saved;
    scanList_->Asynchronous = 1;
    arrays_->Rebuild();
    saved = synced_->Set() && saved;
    // Reading back refreshes ArrayWasEnabled, so Scan turns on only once the device reports the
    // array as enabled.
    ReadSettings();
    Chk_APArrayClick();
    // One outcome for the three writes, after the read's own report.
    StatusBar->SetSimpleText(saved ? QStringLiteral("Save OK!") : QStringLiteral("Save fail!"));
}
