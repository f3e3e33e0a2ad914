// SPDX-License-Identifier: GPL-3.0-or-later
#include "TFM_VlanSetting.h"

#include "HvDialogs.h"
#include "HvOpeningReads.h"
#include "HvOptionList.h"
#include "HvSNMPRequest2Edits.h"
#include "HvSNMPVarDef.h"
#include "HvSaveChecks.h"
#include "HvStatusBar.h"
#include "HvTableEditor.h"
#include "HvTriggeredList.h"
#include "HvTypingLimit.h"
#include "HvVisibleList.h"
#include "ui_TFM_VlanSetting.h"

#include <QColor>
#include <QHeaderView>
#include <QRegularExpression>
#include <QTableWidget>

#include <algorithm>
#include <iterator>

namespace {
using namespace HvSyntax;
using namespace HvAccess;

// AP mode texts. Btn_SaveClick only reads the mode to choose its warnings; this page never writes
// it.
const HvOptionPair kApModePairs[] = {
    {1, "Access Point"}, {2, "WDS with AP"}, {3, "WDS"}, {4, "Wireless Client"}, {0, nullptr}};
const HvOptionList kApMode(kApModePairs);
// Limit administrator status. Btn_SaveClick warns about "vlanID" and "both" when VLAN is enabled
// in Access Point mode.
const HvOptionPair kLimitPairs[] = {{0, "disable"}, {1, "vlanID"}, {2, "ipaddress"}, {3, "both"}, {0, nullptr}};
const HvOptionList kLimit(kLimitPairs);
const HvOptionPair kSwitchPairs[] = {{0, "Disable"}, {1, "Enable"}, {0, nullptr}};
const HvOptionList kSwitch(kSwitchPairs);
const HvOptionPair kModePairs[] = {{0, "static"}, {1, "dynamic"}, {0, nullptr}};
const HvOptionList kMode(kModePairs);
// The refresh combo is preset to "refresh" in FormCreate, before the port list is first started.
const HvOptionPair kRefreshPairs[] = {{0, "nothing"}, {1, "refresh"}, {0, nullptr}};
const HvOptionList kRefresh(kRefreshPairs);
// Listed in value order: none, tag, untag. This matches kNone, kTag and kUntag, so a member
// combo's index equals the membership.
const HvOptionPair kMemberPairs[] = {{0, "none"}, {1, "tag"}, {2, "untag"}, {0, nullptr}};
const HvOptionList kMember(kMemberPairs);
// Btn_VlanDeleteClick selects "delete" in a row's delete item to remove that VLAN.
const HvOptionPair kDeletePairs[] = {{0, "nothing"}, {1, "delete"}, {0, nullptr}};
const HvOptionList kDelete(kDeletePairs);

// clang-format off
// Only the AP mode of the radio's settings is read here.
const HvSNMPVarDef kApModeVars[] = {
    {"1.3.6.1.4.1.171.10.37.35.2.1.3.3.1.1.1.28.1", "dot11ApMode", integer, readwrite, &kApMode},
    {},
};
// Each enum numbers its table's items in order, so an enumerator is an index into the request's
// variable list.
enum ApModeItem { dot11ApMode };
const HvSNMPVarDef kLimitVars[] = {
    {"1.3.6.1.4.1.171.10.37.35.4.10.1.1", "managerIpAddressStatus", integer, readwrite, &kLimit},
    {},
};
enum LimitItem { managerIpAddressStatus };
// The mode is readonly. It is read to choose static or dynamic handling and is never written.
const HvSNMPVarDef kStatusVars[] = {
    {"1.3.6.1.4.1.171.10.37.35.3.6.1.1", "dot11VlanStatus", integer, readwrite, &kSwitch},
    {"1.3.6.1.4.1.171.10.37.35.3.6.1.2", "dot11VlanMode", integer, readonly, &kMode},
    {},
};
enum StatusItem { dot11VlanStatus, dot11VlanMode };
const HvSNMPVarDef kPvidAutoVars[] = {
    {"1.3.6.1.4.1.171.10.37.35.3.6.2.1", "dot11PvidAutoAssignStatus", integer, readwrite, &kSwitch},
    {},
};
enum PvidAutoItem { dot11PvidAutoAssignStatus };
// The ports without a PVID edit stay out of every request.
const HvSNMPVarDef kPvidVars[] = {
    {"1.3.6.1.4.1.171.10.37.35.3.6.2.2.1.2.1", "dot11PvidSettingMgmt", integer, readwrite},
    {"1.3.6.1.4.1.171.10.37.35.3.6.2.2.1.3.1", "dot11PvidSettingLan", integer, readwrite},
    {"1.3.6.1.4.1.171.10.37.35.3.6.2.2.1.4.1", "dot11PvidSettingPrimary", integer, readwrite},
    {"1.3.6.1.4.1.171.10.37.35.3.6.2.2.1.5.1", "dot11PvidSettingMssid1", integer, readwrite},
    {"1.3.6.1.4.1.171.10.37.35.3.6.2.2.1.6.1", "dot11PvidSettingMssid2", integer, readwrite},
    {"1.3.6.1.4.1.171.10.37.35.3.6.2.2.1.7.1", "dot11PvidSettingMssid3", integer, readwrite},
    {"1.3.6.1.4.1.171.10.37.35.3.6.2.2.1.8.1", "dot11PvidSettingMssid4", integer, invalid},
    {"1.3.6.1.4.1.171.10.37.35.3.6.2.2.1.9.1", "dot11PvidSettingMssid5", integer, invalid},
    {"1.3.6.1.4.1.171.10.37.35.3.6.2.2.1.10.1", "dot11PvidSettingMssid6", integer, invalid},
    {"1.3.6.1.4.1.171.10.37.35.3.6.2.2.1.11.1", "dot11PvidSettingMssid7", integer, invalid},
    {"1.3.6.1.4.1.171.10.37.35.3.6.2.2.1.12.1", "dot11PvidSettingWds1", integer, readwrite},
    {"1.3.6.1.4.1.171.10.37.35.3.6.2.2.1.13.1", "dot11PvidSettingWds2", integer, readwrite},
    {"1.3.6.1.4.1.171.10.37.35.3.6.2.2.1.14.1", "dot11PvidSettingWds3", integer, readwrite},
    {"1.3.6.1.4.1.171.10.37.35.3.6.2.2.1.15.1", "dot11PvidSettingWds4", integer, readwrite},
    {"1.3.6.1.4.1.171.10.37.35.3.6.2.2.1.16.1", "dot11PvidSettingWds5", integer, invalid},
    {"1.3.6.1.4.1.171.10.37.35.3.6.2.2.1.17.1", "dot11PvidSettingWds6", integer, invalid},
    {"1.3.6.1.4.1.171.10.37.35.3.6.2.2.1.18.1", "dot11PvidSettingWds7", integer, invalid},
    {"1.3.6.1.4.1.171.10.37.35.3.6.2.2.1.19.1", "dot11PvidSettingWds8", integer, invalid},
    {},
};
// The enum stops at Wds4. The PVID edits bind items 0 to 5 and 10 to 13, the same positions as
// kShownPorts.
enum PvidItem { dot11PvidSettingMgmt, dot11PvidSettingLan, dot11PvidSettingPrimary, dot11PvidSettingMssid1,
                dot11PvidSettingMssid2, dot11PvidSettingMssid3, dot11PvidSettingMssid4, dot11PvidSettingMssid5,
                dot11PvidSettingMssid6, dot11PvidSettingMssid7, dot11PvidSettingWds1, dot11PvidSettingWds2,
                dot11PvidSettingWds3, dot11PvidSettingWds4 };
const HvSNMPVarDef kRefreshVars[] = {
    {"1.3.6.1.4.1.171.10.37.35.3.6.3.1", "dot11PortListRefresh", integer, readwrite, &kRefresh},
    {},
};
enum RefreshItem { dot11PortListRefresh };
// A read-only list of ports with their tagged and untagged VIDs. ports_ shows its rows only when
// exactly kPortRows of them arrive.
const HvSNMPVarDef kPortListVars[] = {
    {"1.3.6.1.4.1.171.10.37.35.3.6.3.2.1.1", "dot11PortListIndex", integer, notaccess},
    {"1.3.6.1.4.1.171.10.37.35.3.6.3.2.1.2", "dot11PortListTagVid", displaystr, readonly},
    {"1.3.6.1.4.1.171.10.37.35.3.6.3.2.1.3", "dot11PortListUntagVid", displaystr, readonly},
    {"1.3.6.1.4.1.171.10.37.35.3.6.3.2.1.4", "dot11PortLisPortName", displaystr, readonly},
    {},
};
enum PortListItem { dot11PortListIndex, dot11PortListTagVid, dot11PortListUntagVid, dot11PortLisPortName };
// One row per VLAN slot. The member items from Mgmt (item 3) on follow the order of kPortNames, so
// port p is item dot11GroupVlanListMgmt + p, e.g. W-4 (13) is item 16, dot11GroupVlanListWds4.
const HvSNMPVarDef kVlanVars[] = {
    {"1.3.6.1.4.1.171.10.37.35.3.6.1.3.1.1", "dot11GroupVlanListIndex", integer, notaccess},
    {"1.3.6.1.4.1.171.10.37.35.3.6.1.3.1.2", "dot11GroupVlanListVid", integer, readwrite},
    {"1.3.6.1.4.1.171.10.37.35.3.6.1.3.1.3", "dot11GroupVlanListName", displaystr, readwrite},
    {"1.3.6.1.4.1.171.10.37.35.3.6.1.3.1.4", "dot11GroupVlanListMgmt", integer, readwrite, &kMember},
    {"1.3.6.1.4.1.171.10.37.35.3.6.1.3.1.5", "dot11GroupVlanListLan", integer, readwrite, &kMember},
    {"1.3.6.1.4.1.171.10.37.35.3.6.1.3.1.6", "dot11GroupVlanListPrimary", integer, readwrite, &kMember},
    {"1.3.6.1.4.1.171.10.37.35.3.6.1.3.1.7", "dot11GroupVlanListMssid1", integer, readwrite, &kMember},
    {"1.3.6.1.4.1.171.10.37.35.3.6.1.3.1.8", "dot11GroupVlanListMssid2", integer, readwrite, &kMember},
    {"1.3.6.1.4.1.171.10.37.35.3.6.1.3.1.9", "dot11GroupVlanListMssid3", integer, readwrite, &kMember},
    {"1.3.6.1.4.1.171.10.37.35.3.6.1.3.1.10", "dot11GroupVlanListMssid4", integer, readwrite, &kMember},
    {"1.3.6.1.4.1.171.10.37.35.3.6.1.3.1.11", "dot11GroupVlanListMssid5", integer, readwrite, &kMember},
    {"1.3.6.1.4.1.171.10.37.35.3.6.1.3.1.12", "dot11GroupVlanListMssid6", integer, readwrite, &kMember},
    {"1.3.6.1.4.1.171.10.37.35.3.6.1.3.1.13", "dot11GroupVlanListMssid7", integer, readwrite, &kMember},
    {"1.3.6.1.4.1.171.10.37.35.3.6.1.3.1.14", "dot11GroupVlanListWds1", integer, readwrite, &kMember},
    {"1.3.6.1.4.1.171.10.37.35.3.6.1.3.1.15", "dot11GroupVlanListWds2", integer, readwrite, &kMember},
    {"1.3.6.1.4.1.171.10.37.35.3.6.1.3.1.16", "dot11GroupVlanListWds3", integer, readwrite, &kMember},
    {"1.3.6.1.4.1.171.10.37.35.3.6.1.3.1.17", "dot11GroupVlanListWds4", integer, readwrite, &kMember},
    {"1.3.6.1.4.1.171.10.37.35.3.6.1.3.1.18", "dot11GroupVlanListWds5", integer, readwrite, &kMember},
    {"1.3.6.1.4.1.171.10.37.35.3.6.1.3.1.19", "dot11GroupVlanListWds6", integer, readwrite, &kMember},
    {"1.3.6.1.4.1.171.10.37.35.3.6.1.3.1.20", "dot11GroupVlanListWds7", integer, readwrite, &kMember},
    {"1.3.6.1.4.1.171.10.37.35.3.6.1.3.1.21", "dot11GroupVlanListWds8", integer, readwrite, &kMember},
    {"1.3.6.1.4.1.171.10.37.35.3.6.1.3.1.22", "dot11VlanListSurveydelete", integer, readwrite, &kDelete},
    {},
};
// Two loops rely on this order: AddButtonClick invalidates Wds5 (17) through Surveydelete (21),
// and Btn_VlanDeleteClick invalidates Vid (1) through Wds8 (20).
enum VlanItem { dot11GroupVlanListIndex, dot11GroupVlanListVid, dot11GroupVlanListName, dot11GroupVlanListMgmt,
                dot11GroupVlanListLan, dot11GroupVlanListPrimary, dot11GroupVlanListMssid1, dot11GroupVlanListMssid2,
                dot11GroupVlanListMssid3, dot11GroupVlanListMssid4, dot11GroupVlanListMssid5, dot11GroupVlanListMssid6,
                dot11GroupVlanListMssid7, dot11GroupVlanListWds1, dot11GroupVlanListWds2, dot11GroupVlanListWds3,
                dot11GroupVlanListWds4, dot11GroupVlanListWds5, dot11GroupVlanListWds6, dot11GroupVlanListWds7,
                dot11GroupVlanListWds8, dot11VlanListSurveydelete };
// clang-format on

// The ports in table order: their names, and the keys of their radio buttons in the form.
const char* const kPortNames[TFM_VlanSetting::kPorts] = {"Mgmt", "LAN", "Primary", "S-1", "S-2", "S-3",
                                                         "S-4",  "S-5", "S-6",     "S-7", "W-1", "W-2",
                                                         "W-3",  "W-4", "W-5",     "W-6", "W-7", "W-8"};
// A key plus "RB_Untag_", "RB_Tag_" or "RB_None_" names a port's radio button, e.g. "RB_Tag_W1".
const char* const kPortKeys[TFM_VlanSetting::kPorts] = {"Mgmt", "LAN", "Primary", "S1", "S2", "S3", "S4", "S5", "S6",
                                                        "S7",   "W1",  "W2",      "W3", "W4", "W5", "W6", "W7", "W8"};
// The ports the lists show and the PVID edits set, in their order.
constexpr int kShownPorts[] = {0, 1, 2, 3, 4, 5, 10, 11, 12, 13};
// Groups of the "All" buttons: Mgmt and LAN, the SSIDs, the WDS links.
constexpr int kSsidFirst = 2, kWdsFirst = 10;
// Ports written with a VLAN: all but W-5 to W-8.
constexpr int kWrittenPorts = 14;
// The same values as kMember, so a member combo's index is the membership itself.
constexpr int kNone = 0, kTag = 1, kUntag = 2;
// Also the number of PVID edits and of kShownPorts. ports_ shows nothing unless the device returns
// exactly this many rows.
constexpr int kPortRows = 10;  // the port list the page can show

const QString kWarning = QStringLiteral("Warning");
const QString kEnable = QStringLiteral("Enable");

// Maps a member cell's text to its value. Any text other than "untag" or "tag", an empty cell
// included, counts as none.
int MembershipOf(const QString& text) { return text == u"untag" ? kUntag : text == u"tag" ? kTag : kNone; }

// A row holds a VLAN when its VID is not "0" and it has a name. Every other row is a free slot.
bool Listed(const HvTableRow& row) {
    return row[dot11GroupVlanListVid] != u"0" && !row[dot11GroupVlanListName].isEmpty();
}
}  // namespace

TFM_VlanSetting::TFM_VlanSetting(QWidget* parent)
    : HvPage(parent, "FM_VlanSetting", QStringLiteral("Advanced \\ VLAN")),
      ui_(std::make_unique<Ui::FM_VlanSetting>()) {
    ui_->setupUi(this);
    UseFormStatusBar(ui_->StatusBar);
    for (int p = 0; p < kPorts; ++p) {
        const QString key = QString::fromLatin1(kPortKeys[p]);
        // Each port needs all three buttons in the form, since these pointers are later used
        // without a check.
        untag_[p] = findChild<QRadioButton*>(QStringLiteral("RB_Untag_") + key);
        tag_[p] = findChild<QRadioButton*>(QStringLiteral("RB_Tag_") + key);
        none_[p] = findChild<QRadioButton*>(QStringLiteral("RB_None_") + key);
        // Hidden: the bound controls of the port columns.
        members_[p] = new QComboBox(this);
        members_[p]->setObjectName(QStringLiteral("CB_Member") + key);
        members_[p]->hide();
    }
    // The ten PVID edits in kShownPorts order. Position k is the port of row k in the port list
    // and of the PVID item pvidItems[k].
    pvidEdits_ = {ui_->Ed_PvidMgmt,    ui_->Ed_PvidLan,     ui_->Ed_PvidMssidPrimary, ui_->Ed_PvidMssidS1,
                  ui_->Ed_PvidMssidS2, ui_->Ed_PvidMssidS3, ui_->Ed_PvidWdsW1,        ui_->Ed_PvidWdsW2,
                  ui_->Ed_PvidWdsW3,   ui_->Ed_PvidWdsW4};
    OnClick(ui_->Btn_Save, &TFM_VlanSetting::Btn_SaveClick);
    OnClick(ui_->AddButton, &TFM_VlanSetting::AddButtonClick);
    OnClick(ui_->Btn_VlanEdit, &TFM_VlanSetting::Btn_VlanEditClick);
    OnClick(ui_->Btn_VlanDelete, &TFM_VlanSetting::Btn_VlanDeleteClick);
    OnClick(ui_->Btn_PvidApply, &TFM_VlanSetting::Btn_PvidApplyClick);
    const std::pair<QPushButton*, int> all[] = {
        {ui_->Btn_UntagAll1, kUntag}, {ui_->Btn_TagAll1, kTag}, {ui_->Btn_NoneAll1, kNone},
        {ui_->Btn_UntagAll2, kUntag}, {ui_->Btn_TagAll2, kTag}, {ui_->Btn_NoneAll2, kNone},
        {ui_->Btn_UntagAll3, kUntag}, {ui_->Btn_TagAll3, kTag}, {ui_->Btn_NoneAll3, kNone}};
    // Buttons 0 to 2 cover Mgmt and LAN (ports 0–1), buttons 3 to 5 cover the SSIDs Primary to S-7
    // (2–9), and buttons 6 to 8 cover the WDS links from 10 to the last port. Within each triple
    // the order is untag, tag, none.
    for (int i = 0; i < 9; ++i) {
        const int first = i < 3 ? 0 : i < 6 ? kSsidFirst : kWdsFirst;
        const int last = i < 3 ? kSsidFirst - 1 : i < 6 ? kWdsFirst - 1 : kPorts - 1;
        const int membership = all[i].second;
        connect(all[i].first, &QPushButton::clicked, this,
                [this, first, last, membership] { CheckGroup(first, last, membership); });
    }
    connect(ui_->CB_VlanStatus, &QComboBox::activated, this, [this] { Guard([this] { StatusRules(); }); });
    connect(ui_->CB_PvidAutoStatus, &QComboBox::activated, this, [this] { PvidRule(); });
    // switchingTab_ is set while ShowTab changes the tab. A tab switch made by the code therefore
    // keeps the form instead of resetting it in PageControl1Change.
    connect(ui_->PageControl1, &QTabWidget::currentChanged, this, [this] {
        if (!switchingTab_) Guard([this] { PageControl1Change(); });
    });
    connect(ui_->LV_VlanListUser, &QTreeWidget::itemSelectionChanged, this,
            [this] { Guard([this] { LV_VlanListUserClick(); }); });
    for (QTreeWidget* list : {ui_->LV_VlanListUser, ui_->LV_PortListUser}) {
        list->setRootIsDecorated(false);
        list->setSelectionBehavior(QAbstractItemView::SelectRows);
    }
    // The port list is for display only.
    ui_->LV_PortListUser->setSelectionMode(QAbstractItemView::NoSelection);
    QTableWidget* grid = ui_->Grid_Membership;
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionMode(QAbstractItemView::NoSelection);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    Guard([this] { FormCreate(); });
    // The limits are set after FormCreate: names up to 32 characters, VIDs and PVIDs up to 4
    // digits.
    HvTypingLimit::Set(ui_->Ed_VlanName, 32);
    HvTypingLimit::Set(ui_->Ed_VlanID, 4);
    for (QLineEdit* edit : pvidEdits_)
        HvTypingLimit::Set(edit, 4);
}

TFM_VlanSetting::~TFM_VlanSetting() = default;

std::vector<const HvSNMPVarDef*> TFM_VlanSetting::VarTables() {
    return {kApModeVars, kLimitVars, kStatusVars, kPvidAutoVars, kPvidVars, kRefreshVars, kPortListVars, kVlanVars};
}

void TFM_VlanSetting::FormCreate() {
    Ui::FM_VlanSetting& ui = *ui_;
    // Edit and Delete stay off until a visible selection is made.
    ui.Btn_VlanEdit->setEnabled(false);
    ui.Btn_VlanDelete->setEnabled(false);
    editing_ = false;
    HvOpeningReads reads;

    // The AP mode is read directly rather than through reads, with its own timeout.
    apMode_ = NewRequest(kApModeVars, MVT_SV, false);
    apMode_->Request.Timeout = 2000;
    apMode_->BindComboBox(dot11ApMode, ui.CB_APMode);
    apMode_->SetStatusControl(StatusBar);
    // Its failure may come after the opening has said that the device does not answer.
    apMode_->OnGetDone = [this](HvSNMPRequest2Controls&, const HvSNMPError& e) {
        if (e.Code != 0 && silent_) StatusBar->SetSimpleText(StatusBar->SimpleText() + HvOpeningReads::SilentText);
    };
    apMode_->Get();

    limit_ = NewRequest(kLimitVars, SVT_SV, true);
    limit_->BindComboBox(managerIpAddressStatus, ui.CB_LimitVidStatus);
    limit_->SetStatusControl(StatusBar);
    reads.Get(*limit_);

    status_ = NewRequest(kStatusVars, SVT_SV, true);
    status_->BindComboBox(dot11VlanStatus, ui.CB_VlanStatus);
    status_->BindComboBox(dot11VlanMode, ui.CB_VlanMode);
    status_->SetStatusControl(StatusBar);
    // vlanOnDevice_ records the switch as read from the device, and only when the read succeeded.
    // ConfirmManagementKept and the saves compare against it.
    if (reads.Get(*status_)) vlanOnDevice_ = ui.CB_VlanStatus->currentText() == kEnable;
    // The mode is shown as a label. The mode combo's text feeds PvidRule and StatusRules.
    ui.LB_VlanMode->setText(ui.CB_VlanMode->currentText() == u"dynamic" ? QStringLiteral("Dynamic")
                                                                        : QStringLiteral("Static"));

    pvidAuto_ = NewRequest(kPvidAutoVars, SVT_SV, true);
    pvidAuto_->BindComboBox(dot11PvidAutoAssignStatus, ui.CB_PvidAutoStatus);
    pvidAuto_->SetStatusControl(StatusBar);
    // PvidRule needs the auto-assign value, so it runs only after that read has succeeded.
    if (reads.Get(*pvidAuto_)) PvidRule();
    pvids_ = NewRequest(kPvidVars, MVT_SV, true);
    const int pvidItems[] = {dot11PvidSettingMgmt,   dot11PvidSettingLan,    dot11PvidSettingPrimary,
                             dot11PvidSettingMssid1, dot11PvidSettingMssid2, dot11PvidSettingMssid3,
                             dot11PvidSettingWds1,   dot11PvidSettingWds2,   dot11PvidSettingWds3,
                             dot11PvidSettingWds4};
    // Edit i is bound to item pvidItems[i]. The edits thus set PVID items 0–5 and 10–13 and skip
    // the invalid ones.
    for (int i = 0; i < kPortRows; ++i)
        pvids_->BindFormat(pvidItems[i], QStringLiteral("%s"), pvidEdits_[std::size_t(i)]);
    pvids_->SetStatusControl(StatusBar);
    reads.Get(*pvids_);

    // This request and the port list below are driven by portRefresh_ rather than by the opening
    // reads.
    refresh_ = NewRequest(kRefreshVars, SVT_SV, false);
    refresh_->Request.Timeout = 10000;
    refresh_->BindComboBox(dot11PortListRefresh, ui.CB_PortListRefresh);
    refresh_->SetStatusControl(StatusBar);
    portList_ = NewRequest(kPortListVars, MVT_UMV, false);
    portList_->Request.Timeout = 10000;
    portList_->BindListView(ui.LV_PortList, true);
    portList_->SetStatusControl(StatusBar);
    portList_->Texts.GetOk = QStringLiteral("Get OK!");
    ports_ = std::make_unique<HvVisibleList>(
        ui.LV_PortListUser, *portList_, [this](const HvTableRow& row, QStringList& cells) {
            // Row k is the port of the k-th PVID edit; any other shape is not this device's list.
            const QTreeWidget* hidden = row.Item().treeWidget();
            if (!hidden || hidden->topLevelItemCount() != kPortRows) return false;
            // The row's position in the hidden list picks the PVID edit whose text fills the last
            // column, e.g. row 6 shows Ed_PvidWdsW1.
            const int k = hidden->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(&row.Item()));
            cells << row[dot11PortLisPortName] << row[dot11PortListTagVid] << row[dot11PortListUntagVid]
                  << pvidEdits_[std::size_t(k)]->text();
            return true;
        });
    portRefresh_ = new HvTriggeredList(this, refresh_.get(), *ports_);
    kRefresh.SelectIn(*ui.CB_PortListRefresh, "refresh");
    // The port list is not started when the opening reads found the device silent.
    // PageControl1Change starts it again when its tab is shown.
    if (!reads.Silent()) portRefresh_->Start();

    table_ = NewRequest(kVlanVars, MVT_UMV, false);
    table_->Request.Timeout = 10000;
    table_->BindListView(ui.LV_VlanList, false);
    table_->BindControl(dot11GroupVlanListIndex, ui.LB_Index);
    table_->BindFormat(dot11GroupVlanListVid, QStringLiteral("%u"), ui.Ed_VlanID);
    table_->BindFormat(dot11GroupVlanListName, QStringLiteral("%s"), ui.Ed_VlanName);
    // Ports 0 to 13 are bound to member items. W-5 to W-8 only get the option texts so their
    // combos can hold a value; they are never written.
    for (int p = 0; p < kWrittenPorts; ++p)
        table_->BindComboBox(dot11GroupVlanListMgmt + p, members_[std::size_t(p)]);
    for (int p = kWrittenPorts; p < kPorts; ++p)
        kMember.FillItems(*members_[std::size_t(p)]);
    table_->BindComboBox(dot11VlanListSurveydelete, ui.CB_VlanItemDel);
    table_->SetStatusControl(StatusBar);
    table_->Texts.GetOk = QStringLiteral("Get OK!");
    vlans_ =
        std::make_unique<HvVisibleList>(ui.LV_VlanListUser, *table_, [](const HvTableRow& row, QStringList& cells) {
            // Each listed VLAN shows its VID, its name and the shown ports grouped by membership.
            // For example, Mgmt and LAN untagged with W-1 tagged give "Mgmt,LAN" and "W-1".
            if (!Listed(row)) return false;
            QStringList untagged, tagged;
            for (int p : kShownPorts) {
                const int membership = MembershipOf(row[dot11GroupVlanListMgmt + p]);
                if (membership == kUntag) untagged << QString::fromLatin1(kPortNames[p]);
                if (membership == kTag) tagged << QString::fromLatin1(kPortNames[p]);
            }
            cells << row[dot11GroupVlanListVid] << row[dot11GroupVlanListName] << untagged.join(u',')
                  << tagged.join(u',');
            return true;
        });
    editor_ = new HvTableEditor(this, *table_, *vlans_);
    editor_->OnWritten = [this](const HvSNMPError& e) { Guard([this, e] { TableWritten(e); }); };
    editor_->OnRefreshed = [this](const HvSNMPError& e) { Guard([this, e] { TableRead(e); }); };
    // The table is read only when the device answered. TableRead then rebuilds the grid and picks
    // a free row.
    if (!reads.Silent()) editor_->Refresh();

    // StatusRules works from the switch values just read. The edits are then cleared and every
    // port is set to untag for a new VLAN.
    StatusRules();
    ui.Ed_VlanID->clear();
    ui.Ed_VlanName->clear();
    CheckAllPorts(kUntag);
    // silent_ is set last. The AP mode callback reads it when that read fails.
    silent_ = reads.Silent();
    reads.Report(StatusBar);
}

void TFM_VlanSetting::PvidRule() {
    // The PVID edits are editable only in static mode with auto-assign disabled. StatusRules also
    // keeps them locked while VLAN is off or dynamic.
    const bool manual =
        ui_->CB_VlanMode->currentText() == u"static" && ui_->CB_PvidAutoStatus->currentText() == u"Disable";
    for (QLineEdit* edit : pvidEdits_)
        edit->setEnabled(manual);
}

void TFM_VlanSetting::StatusRules() {
    Ui::FM_VlanSetting& ui = *ui_;
    const bool on = ui.CB_VlanStatus->currentText() == kEnable;
    const bool dynamic = ui.CB_VlanMode->currentText() == u"dynamic";
    // Outside an edit, VLAN on selects the first free row; with none left the mode becomes Full.
    if (!editing_ && on) mode_ = SelectFreeRow() ? Mode::Add : Mode::Full;
    const bool editable = on && !dynamic;
    ui.AddButton->setEnabled(editable);
    ui.CB_PvidAutoStatus->setEnabled(editable);
    ui.Ed_VlanName->setEnabled(editable);
    // The VID of a VLAN being edited identifies it, so it stays locked.
    ui.Ed_VlanID->setEnabled(editable && !editing_);
    for (int p = 0; p < kPorts; ++p) {
        const bool ssid = p >= kSsidFirst && p < kWdsFirst;
        untag_[p]->setEnabled(editable);
        none_[p]->setEnabled(editable);
        // SSID ports carry untagged frames only.
        tag_[p]->setEnabled(editable && !ssid);
    }
    for (QPushButton* b : {ui.Btn_UntagAll1, ui.Btn_TagAll1, ui.Btn_NoneAll1, ui.Btn_UntagAll2, ui.Btn_NoneAll2,
                           ui.Btn_UntagAll3, ui.Btn_TagAll3, ui.Btn_NoneAll3})
        b->setEnabled(editable);
    // Tag-all for the SSID group stays off in every state, matching the SSID tag buttons.
    ui.Btn_TagAll2->setEnabled(false);
    if (editable)
        PvidRule();
    else
        for (QLineEdit* edit : pvidEdits_)
            edit->setEnabled(false);
    // A new VLAN starts from an empty VID and name.
    if (editable && !editing_) {
        ui.Ed_VlanID->clear();
        ui.Ed_VlanName->clear();
    }
}

// Selects the first table row that holds no VLAN, for a new one. False when there is none.
bool TFM_VlanSetting::SelectFreeRow() {
    QTreeWidget* hidden = ui_->LV_VlanList;
    QTreeWidgetItem* free = nullptr;
    // Rows are scanned in table order, so the lowest free slot wins. VID and name are cleared so
    // the form starts blank for the new VLAN.
    for (int i = 0; i < hidden->topLevelItemCount() && !free; ++i)
        if (!Listed(HvTableRow(*table_, *hidden->topLevelItem(i)))) free = hidden->topLevelItem(i);
    HvVisibleList::SelectAlone(hidden, free);
    ui_->Ed_VlanID->clear();
    ui_->Ed_VlanName->clear();
    return free != nullptr;
}

void TFM_VlanSetting::CheckGroup(int first, int last, int membership) {
    // Checks the chosen button of each port from first to last, both included, e.g. CheckGroup(0,
    // 1, kTag) tags Mgmt and LAN.
    for (int p = first; p <= last; ++p)
        (membership == kUntag ? untag_ : membership == kTag ? tag_ : none_)[std::size_t(p)]->setChecked(true);
}

void TFM_VlanSetting::CheckAllPorts(int membership) { CheckGroup(0, kPorts - 1, membership); }

void TFM_VlanSetting::ShowMembership(const Membership& ports) {
    // Shows a decoded row on the radio buttons, one port at a time.
    for (int p = 0; p < kPorts; ++p)
        (ports[std::size_t(p)] == kUntag ? untag_
         : ports[std::size_t(p)] == kTag ? tag_
                                         : none_)[std::size_t(p)]
            ->setChecked(true);
}

TFM_VlanSetting::Membership TFM_VlanSetting::CheckedMembership() const {
    // Reads the buttons back. Untag is tested first, then tag, and a port with neither counts as
    // none.
    Membership ports{};
    for (int p = 0; p < kPorts; ++p)
        ports[std::size_t(p)] = untag_[p]->isChecked() ? kUntag : tag_[p]->isChecked() ? kTag : kNone;
    return ports;
}

TFM_VlanSetting::Membership TFM_VlanSetting::RowMembership(const QTreeWidgetItem& row) const {
    // Decodes every member cell of a hidden table row, W-5 to W-8 included.
    Membership ports{};
    const HvTableRow cells(*table_, row);
    for (int p = 0; p < kPorts; ++p)
        ports[std::size_t(p)] = MembershipOf(cells[dot11GroupVlanListMgmt + p]);
    return ports;
}

// The module reaches the access point's management interface through the LAN port while some
// VLAN holds both. Asks before a change takes the last such VLAN away: `replaced` is the row
// written or deleted, `added` its new ports (null for a delete), vlanOn the switch afterwards.
bool TFM_VlanSetting::ConfirmManagementKept(const QTreeWidgetItem* replaced, const Membership* added, bool vlanOn) {
    // before is true when some listed VLAN now holds both Mgmt and LAN. after is true when the new
    // ports hold both or some other listed VLAN does. The user is asked only when VLAN will be on,
    // after is false and before is true.
    auto reachable = [](const Membership& m) { return m[0] != kNone && m[1] != kNone; };
    bool before = false, after = added && reachable(*added);
    for (int i = 0; i < ui_->LV_VlanList->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = ui_->LV_VlanList->topLevelItem(i);
        if (!Listed(HvTableRow(*table_, *row))) continue;
        const bool holds = reachable(RowMembership(*row));
        before = before || holds;
        // The replaced row's old ports do not count toward after, since the change overwrites or
        // deletes them.
        if (row != replaced) after = after || holds;
    }
    // With VLAN off on the device, before counts as true, so turning VLAN on with no VLAN holding
    // both also asks. Another example: deleting the only VLAN that holds Mgmt and LAN while VLAN
    // is on gives before true and after false, so the user is asked.
    before = before || !vlanOnDevice_;
    if (!vlanOn || after || !before) return true;
    return HvDialogs::Confirm(this, kWarning,
                              QStringLiteral("After this change no VLAN holds both the management interface (Mgmt) "
                                             "and the LAN port: this module may lose its connection to the access "
                                             "point.\nSave anyway?"));
}

void TFM_VlanSetting::ShowTab(QWidget* tab) {
    // Changes the tab without running PageControl1Change, which would clear the form.
    switchingTab_ = true;
    ui_->PageControl1->setCurrentWidget(tab);
    switchingTab_ = false;
}

// Rebuilds the overview grid from the hidden table. There is one row per shown port and one column
// per listed VLAN, headed by its VID with the name as a tooltip. Cells show U or T on a coloured
// background, or stay empty for none.
void TFM_VlanSetting::RebuildGrid() {
    QTableWidget* grid = ui_->Grid_Membership;
    QTreeWidget* hidden = ui_->LV_VlanList;
    std::vector<const QTreeWidgetItem*> listed;
    for (int i = 0; i < hidden->topLevelItemCount(); ++i)
        if (Listed(HvTableRow(*table_, *hidden->topLevelItem(i)))) listed.push_back(hidden->topLevelItem(i));
    grid->clear();
    grid->setRowCount(int(std::size(kShownPorts)));
    grid->setColumnCount(int(listed.size()));
    QStringList ports;
    for (int p : kShownPorts)
        ports << QString::fromLatin1(kPortNames[p]);
    grid->setVerticalHeaderLabels(ports);
    for (int c = 0; c < int(listed.size()); ++c) {
        const HvTableRow row(*table_, *listed[std::size_t(c)]);
        auto* header = new QTableWidgetItem(row[dot11GroupVlanListVid]);
        header->setToolTip(HvDialogs::PlainToolTip(row[dot11GroupVlanListName]));
        grid->setHorizontalHeaderItem(c, header);
        for (int r = 0; r < int(std::size(kShownPorts)); ++r) {
            const int membership = MembershipOf(row[dot11GroupVlanListMgmt + kShownPorts[r]]);
            auto* cell = new QTableWidgetItem(membership == kUntag ? QStringLiteral("U")
                                              : membership == kTag ? QStringLiteral("T")
                                                                   : QString());
            cell->setTextAlignment(Qt::AlignCenter);
            if (membership != kNone)
                cell->setBackground(membership == kUntag ? QColor(0xc8, 0xe6, 0xc9) : QColor(0xbb, 0xde, 0xfb));
            // Dark text on the light marks, whatever the palette's text colour.
            cell->setForeground(QColor(Qt::black));
            grid->setItem(r, c, cell);
        }
    }
}

void TFM_VlanSetting::Btn_SaveClick() {
    Ui::FM_VlanSetting& ui = *ui_;
    // The limit status is read again first, so the warnings use the device's current value.
    limit_->Get();
    const QString ap = ui.CB_APMode->currentText(), limit = ui.CB_LimitVidStatus->currentText();
    const bool on = ui.CB_VlanStatus->currentText() == kEnable;
    const bool bridged = ap == u"Wireless Client" || ap == u"WDS";
    // The three messages only inform, and the save continues after each of them.
    if (on && bridged && limit != u"disable")
        HvDialogs::Message(this, kWarning,
                           QStringLiteral("If you enable VLAN, AP Mode will be set to 'Access Point' \nand Limit "
                                          "Administrator Status will be disable!"));
    else if (on && bridged)
        HvDialogs::Message(this, kWarning,
                           QStringLiteral("If you enable VLAN, AP Mode will be set to 'Access Point'!"));
    else if (on && ap == u"Access Point" && (limit == u"vlanID" || limit == u"both"))
        HvDialogs::Message(this, kWarning,
                           QStringLiteral("If you enable VLAN, Limit Administrator Status will be disable!"));
    // No row is replaced or added, so the check compares the listed VLANs with the switch being
    // saved.
    if (!ConfirmManagementKept(nullptr, nullptr, on)) return;
    // vlanOnDevice_ changes only after a successful write.
    if (status_->Set()) vlanOnDevice_ = on;
}

void TFM_VlanSetting::AddButtonClick() {
    Ui::FM_VlanSetting& ui = *ui_;
    const QString vidText = ui.Ed_VlanID->text(), name = ui.Ed_VlanName->text();
    bool numeric = false;
    const int vid = vidText.toInt(&numeric);
    // Names may use letters, digits, @, dot, underscore and hyphen. A name with a leading space
    // gets the blank-character message from the check before this one.
    static const QRegularExpression nameChars(QStringLiteral("^[A-Za-z0-9@._-]*$"));
    // VIDs compare as numbers: "010" is VLAN 10.
    auto isNew = [&] {
        // An edited VLAN keeps its VID, so it is not compared with itself. New VIDs are compared
        // with column 0 of the visible list.
        if (mode_ == Mode::Edit) return true;
        for (int i = 0; i < ui.LV_VlanListUser->topLevelItemCount(); ++i)
            if (ui.LV_VlanListUser->topLevelItem(i)->text(0).toInt() == vid) return false;
        return true;
    };
    const bool valid =
        HvSaveChecks(this)
            .Require(numeric && vid >= 1 && vid <= 4094, kWarning, QStringLiteral("The VID value range is 1~4094."),
                     ui.Ed_VlanID)
            .Require(isNew, kWarning,
                     QStringLiteral("There is an existent entry with the same VID.\nPlease change the VID."),
                     ui.Ed_VlanID)
            .Require(!name.isEmpty(), kWarning, QStringLiteral("The Name field can not be blank."), ui.Ed_VlanName)
            .Require(!name.startsWith(u' '), QStringLiteral("Error"),
                     QStringLiteral("The first character can't be blank."), ui.Ed_VlanName)
            .Require(nameChars.match(name).hasMatch(), QStringLiteral("Error"),
                     QStringLiteral("There are some invalid characters in the VLAN Name faild.please check it"),
                     ui.Ed_VlanName);
    if (!valid) return;
    // The selected hidden row is the one written: the VLAN's own row in Edit mode, a free slot
    // otherwise.
    QTreeWidgetItem* row = ui.LV_VlanList->selectedItems().value(0);
    // A new VLAN goes into a free row only; without one the table is full.
    if (!row || (mode_ != Mode::Edit && Listed(HvTableRow(*table_, *row)))) {
        HvDialogs::Message(this, editor_->FullTitle, editor_->FullText);
        editor_->Refresh();
        return;
    }
    const Membership ports = CheckedMembership();
    // The check uses the switch as the combo shows it, since status_ is written together with the
    // VLAN.
    if (!ConfirmManagementKept(row, &ports, ui.CB_VlanStatus->currentText() == kEnable)) return;
    // kMember's indices equal the membership values, so the index is set to the membership itself,
    // e.g. untag (2) selects "untag".
    for (int p = 0; p < kWrittenPorts; ++p)
        members_[std::size_t(p)]->setCurrentIndex(ports[std::size_t(p)]);
    HvSNMPVarList& vars = table_->Request.VarList;
    // W-5 to W-8 and the delete item are left out of this write. The loop after it restores every
    // item from Vid on to readwrite, while Index stays notaccess.
    for (int item = dot11GroupVlanListWds5; item <= dot11VlanListSurveydelete; ++item)
        vars.Item(item).Access = invalid;
    ui.Ed_VlanID->setEnabled(true);
    editing_ = false;
    // The VLAN is written only after the switch. A failed switch write leaves the table as it is,
    // and the accesses are restored either way.
    if (status_->Set()) {
        vlanOnDevice_ = ui.CB_VlanStatus->currentText() == kEnable;
        editor_->Write();
    }
    for (int item = dot11GroupVlanListVid; item <= dot11VlanListSurveydelete; ++item)
        vars.Item(item).Access = readwrite;
    // Returns to the list without the tab change resetting the form.
    ShowTab(ui.TabVlanList);
}

void TFM_VlanSetting::TableWritten(const HvSNMPError& outcome) {
    const auto& full = editor_->FullCodes;
    // Only a table-full code rereads the table. Other failures leave the list as it is.
    if (outcome.Code != 0 && std::find(full.begin(), full.end(), outcome.Code) != full.end()) editor_->Refresh();
}

void TFM_VlanSetting::TableRead(const HvSNMPError& outcome) {
    if (outcome.Code != 0) return;
    // Initial is set before the grid is rebuilt and a free row is searched, so with the switch off
    // the page stays in Initial.
    mode_ = Mode::Initial;
    RebuildGrid();
    if (ui_->CB_VlanStatus->currentText() == kEnable) mode_ = SelectFreeRow() ? Mode::Add : Mode::Full;
    ui_->Btn_VlanEdit->setEnabled(false);
    ui_->Btn_VlanDelete->setEnabled(false);
}

void TFM_VlanSetting::LV_VlanListUserClick() {
    Ui::FM_VlanSetting& ui = *ui_;
    // A visible selection makes its hidden row the target and locks the VID. Without one, the
    // first free row, if any, is selected and the page returns to Add.
    if (QTreeWidgetItem* row = vlans_->SelectedHiddenRow()) {
        HvVisibleList::SelectAlone(ui.LV_VlanList, row);
        ui.Ed_VlanID->setEnabled(false);
        ui.Btn_VlanEdit->setEnabled(true);
        ui.Btn_VlanDelete->setEnabled(true);
        mode_ = Mode::Edit;
        return;
    }
    ui.Btn_VlanEdit->setEnabled(false);
    ui.Btn_VlanDelete->setEnabled(false);
    SelectFreeRow();
    mode_ = Mode::Add;
}

void TFM_VlanSetting::Btn_VlanEditClick() {
    Ui::FM_VlanSetting& ui = *ui_;
    // ShowTab keeps PageControl1Change from clearing the form that is filled here.
    ShowTab(ui.TabAddEdit);
    mode_ = Mode::Edit;
    if (const QTreeWidgetItem* row = vlans_->SelectedHiddenRow()) {
        const HvTableRow cells(*table_, *row);
        ui.Ed_VlanID->setText(cells[dot11GroupVlanListVid]);
        ui.Ed_VlanID->setEnabled(false);
        ui.Ed_VlanName->setText(cells[dot11GroupVlanListName]);
        ShowMembership(RowMembership(*row));
        // editing_ keeps StatusRules from picking a free row and clearing these edits.
        editing_ = true;
    } else {
        ui.Ed_VlanID->clear();
        ui.Ed_VlanName->clear();
        CheckAllPorts(kUntag);
    }
    // Editing implies VLAN on, so the combo is switched to Enable. That value is written only when
    // the VLAN is saved through AddButtonClick.
    if (ui.CB_VlanStatus->currentText() != kEnable) kSwitch.SelectIn(*ui.CB_VlanStatus, "Enable");
    StatusRules();
}

void TFM_VlanSetting::Btn_VlanDeleteClick() {
    Ui::FM_VlanSetting& ui = *ui_;
    QTreeWidgetItem* row = vlans_->SelectedHiddenRow();
    // Nothing happens unless a visible selection maps to a hidden row that is itself selected.
    if (!row || !row->isSelected()) return;
    const QString name = HvTableRow(*table_, *row)[dot11GroupVlanListName];
    if (!HvDialogs::Confirm(this, QStringLiteral("warning"),
                            QStringLiteral("Are you sure you want to delete ") + name + QStringLiteral("?")))
        return;
    // The check uses the switch as stored on the device, since a delete writes no switch.
    if (!ConfirmManagementKept(row, nullptr, vlanOnDevice_)) return;
    HvSNMPVarList& vars = table_->Request.VarList;
    // The loop stops before the delete item, so only that item goes out for the row. The loop
    // after the write restores all of them, the delete item included.
    for (int item = dot11GroupVlanListVid; item < dot11VlanListSurveydelete; ++item)
        vars.Item(item).Access = invalid;
    kDelete.SelectIn(*ui.CB_VlanItemDel, "delete");
    editor_->Write();
    for (int item = dot11GroupVlanListVid; item <= dot11VlanListSurveydelete; ++item)
        vars.Item(item).Access = readwrite;
}

void TFM_VlanSetting::Btn_PvidApplyClick() {
    Ui::FM_VlanSetting& ui = *ui_;
    const QString ok = QStringLiteral("Set OK!"), failed = QStringLiteral("Set Error!");
    // With VLAN off, only the switch is written and the PVIDs stay as they are.
    if (ui.CB_VlanStatus->currentText() != kEnable) {
        if (status_->Set()) vlanOnDevice_ = false;
        return;
    }
    // With auto-assign on, the switch and auto-assign are written but the PVID edits are not.
    if (ui.CB_PvidAutoStatus->currentText() == kEnable) {
        const bool written = status_->Set() && pvidAuto_->Set();
        StatusBar->SetSimpleText(written ? ok : failed);
        return;
    }
    // The first PVID that is not a number or lies outside 1 to 4094 stops the apply. Its edit is
    // reset to 1 and focused.
    for (QLineEdit* edit : pvidEdits_) {
        bool numeric = false;
        const int pvid = edit->text().toInt(&numeric);
        if (numeric && pvid >= 1 && pvid <= 4094) continue;
        HvDialogs::Message(this, kWarning, QStringLiteral("The PVID value range is 1~4094."));
        edit->setText(QStringLiteral("1"));
        HvSaveChecks::Focus(edit);
        return;
    }
    // The switch, auto-assign and the PVIDs are written in that order, stopping at the first
    // failure.
    const bool written = status_->Set() && pvidAuto_->Set() && pvids_->Set();
    if (written) {
        vlanOnDevice_ = true;
        // The PVIDs are read back and the port list rebuilt, since its last column shows the texts
        // of the PVID edits.
        pvids_->Get();
        ports_->Rebuild();
    }
    StatusBar->SetSimpleText(written ? ok : failed);
}

void TFM_VlanSetting::PageControl1Change() {
    Ui::FM_VlanSetting& ui = *ui_;
    // Any tab change abandons an edit in progress and resets the add form to a new VLAN with every
    // port untagged.
    editing_ = false;
    ui.LV_VlanListUser->clearSelection();
    ui.Ed_VlanID->clear();
    ui.Ed_VlanName->clear();
    CheckAllPorts(kUntag);
    mode_ = Mode::Initial;
    StatusRules();
    // Only the port list tab reads the limit and the PVIDs again and restarts the port list read.
    if (ui.PageControl1->currentWidget() != ui.TabPortList) return;
    limit_->Get();
    pvids_->Get();
    portRefresh_->Start();
}
