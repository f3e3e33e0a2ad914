// SPDX-License-Identifier: GPL-3.0-or-later
#include "TFM_DHCP.h"

#include "HvDialogs.h"
#include "HvException.h"
#include "HvInputChecks.h"
#include "HvOpeningReads.h"
#include "HvOptionList.h"
#include "HvSNMPRequest2Edits.h"
#include "HvSNMPSession.h"
#include "HvSNMPVarDef.h"
#include "HvSaveChecks.h"
#include "HvStatusBar.h"
#include "HvTableEditor.h"
#include "HvTriggeredList.h"
#include "HvTypingLimit.h"
#include "HvVisibleList.h"
#include "New_req2Edit.h"
#include "ui_TFM_DHCP.h"

#include <QRegularExpression>

#include <algorithm>

namespace {
using namespace HvSyntax;
using namespace HvAccess;

// WirelessClient() compares the combo's text with "Wireless Client". In that mode FormCreate sets
// both DHCP switches to Disable and locks them, and Btn_ReserveClick does nothing.
const HvOptionPair kApModePairs[] = {
    {1, "Access Point"}, {2, "WDS with AP"}, {3, "WDS"}, {4, "Wireless Client"}, {0, nullptr}};
const HvOptionList kApMode(kApModePairs);
const HvOptionPair kSwitchPairs[] = {{0, "Disable"}, {1, "Enable"}, {0, nullptr}};
const HvOptionList kSwitch(kSwitchPairs);
// ApplyEnableRules reads this text: "static" disables the pool's domain edit, "dynamic" disables
// the reservation's, and "both" disables neither. The writes make the matching domain name
// readonly in the same way.
const HvOptionPair kDomainStatusPairs[] = {{0, "both"}, {1, "dynamic"}, {2, "static"}, {0, nullptr}};
const HvOptionList kDomainStatus(kDomainStatusPairs);
// FormCreate selects "refresh" in both refresh combos, so each trigger write sends 1.
const HvOptionPair kRefreshPairs[] = {{0, "nothing"}, {1, "refresh"}, {0, nullptr}};
const HvOptionList kRefresh(kRefreshPairs);

// clang-format off
const HvSNMPVarDef kApModeVars[] = {
    {"1.3.6.1.4.1.171.10.37.35.2.1.3.3.1.1.1.28.1", "dot11ApMode", integer, readwrite, &kApMode},
    {},
};
enum ApModeItem { dot11ApMode };
// Only the address is bound to an edit. ConfirmPoolInLan and ConfirmReservationInLan read the mask
// straight from this request's variable list.
const HvSNMPVarDef kLanVars[] = {
    {"1.3.6.1.4.1.171.10.37.35.2.1.1.1.1.2.1", "hIPAddress", ipaddress, readwrite},
    {"1.3.6.1.4.1.171.10.37.35.2.1.1.1.1.3.1", "hSubnetMask", ipaddress, readwrite},
    {"1.3.6.1.4.1.171.10.37.35.2.1.1.1.1.4.1", "hDefaultGateway", ipaddress, readwrite},
    {},
};
enum LanItem { hIPAddress, hSubnetMask, hDefaultGateway };
// Ed_PoolRan shows dynamicIpPoolEnd as a count of addresses, not as an address; PoolEndToCount and
// PoolCountToEnd convert between the two.
const HvSNMPVarDef kPoolVars[] = {
    {"1.3.6.1.4.1.171.10.37.35.3.1.2.2.1.3.1", "dynamicIpPoolStart", ipaddress, readwrite},
    {"1.3.6.1.4.1.171.10.37.35.3.1.2.2.1.4.1", "dynamicIpPoolEnd", ipaddress, readwrite},
    {"1.3.6.1.4.1.171.10.37.35.3.1.2.2.1.6.1", "dynamicMask", ipaddress, readwrite},
    {"1.3.6.1.4.1.171.10.37.35.3.1.2.2.1.7.1", "dynamicGateway", ipaddress, readwrite},
    {"1.3.6.1.4.1.171.10.37.35.3.1.2.2.1.8.1", "dynamicWins", ipaddress, readwrite},
    {"1.3.6.1.4.1.171.10.37.35.3.1.2.2.1.9.1", "dynamicDns", ipaddress, readwrite},
    {"1.3.6.1.4.1.171.10.37.35.3.1.2.2.1.10.1", "dynamicDomainName", displaystr, readwrite},
    {"1.3.6.1.4.1.171.10.37.35.3.1.2.2.1.11.1", "dynamicLeaseTime", integer, readwrite},
    {},
};
// Each enum here gives the row numbers of the table above it, used with Item(), ColumnOf() and the
// Bind calls, so rows and names must stay in the same order.
enum PoolItem { dynamicIpPoolStart, dynamicIpPoolEnd, dynamicMask, dynamicGateway, dynamicWins, dynamicDns,
                dynamicDomainName, dynamicLeaseTime };
const HvSNMPVarDef kServerVars[] = {
    {"1.3.6.1.4.1.171.10.37.35.3.1.1", "dhcpServerControl", integer, readwrite, &kSwitch},
    {},
};
enum ServerItem { dhcpServerControl };
const HvSNMPVarDef kStaticSwitchVars[] = {
    {"1.3.6.1.4.1.171.10.37.35.3.1.3.1", "dhcpServerStaticControl", integer, readwrite, &kSwitch},
    {},
};
enum StaticSwitchItem { dhcpServerStaticControl };
const HvSNMPVarDef kDomainStatusVars[] = {
    {"1.3.6.1.4.1.171.10.37.35.3.1.2.3", "dhcpServerDomainNameStatus", integer, readonly, &kDomainStatus},
    {},
};
enum DomainStatusItem { dhcpServerDomainNameStatus };
// The reservations: a fixed set of rows, "0.0.0.0" marks a free one.
const HvSNMPVarDef kStaticTableVars[] = {
    {"1.3.6.1.4.1.171.10.37.35.3.1.3.2.1.1", "Index", integer, notaccess},
    {"1.3.6.1.4.1.171.10.37.35.3.1.3.2.1.2", "Status", integer, readwrite, &kSwitch},
    {"1.3.6.1.4.1.171.10.37.35.3.1.3.2.1.3", "staticHostName", displaystr, readwrite},
    {"1.3.6.1.4.1.171.10.37.35.3.1.3.2.1.4", "IP Address", ipaddress, readwrite},
    {"1.3.6.1.4.1.171.10.37.35.3.1.3.2.1.5", "MAC Address", macaddress, readwrite},
    {"1.3.6.1.4.1.171.10.37.35.3.1.3.2.1.6", "Static Mask", ipaddress, readwrite},
    {"1.3.6.1.4.1.171.10.37.35.3.1.3.2.1.7", "Static Gateway", ipaddress, readwrite},
    {"1.3.6.1.4.1.171.10.37.35.3.1.3.2.1.8", "Static Dns", ipaddress, readwrite},
    {"1.3.6.1.4.1.171.10.37.35.3.1.3.2.1.9", "Static Wins", ipaddress, readwrite},
    {"1.3.6.1.4.1.171.10.37.35.3.1.3.2.1.10", "Static DomainName", displaystr, readwrite},
    {},
};
// The MIB names "Index", "IP Address" ... as identifiers.
enum StaticTableItem { StaticIndex, StaticStatus, staticHostName, StaticIpAddress, StaticMacAddress, StaticMask,
                       StaticGateway, StaticDns, StaticWins, StaticDomainName };
// This request is bound to Lb_Index, the label that also shows the table's StaticIndex, so writing
// it sends the index of the row shown.
const HvSNMPVarDef kStaticDeleteVars[] = {
    {"1.3.6.1.4.1.171.10.37.35.3.1.3.3", "dhcpServerStaticDelete", integer, readwrite},
    {},
};
enum StaticDeleteItem { dhcpServerStaticDelete };
// The two refresh requests are each given to an HvTriggeredList in FormCreate, together with the
// visible lease list that goes with them.
const HvSNMPVarDef kDynamicRefreshVars[] = {
    {"1.3.6.1.4.1.171.10.37.35.3.1.4.1", "refreshCurrentDynamicList", integer, readwrite, &kRefresh},
    {},
};
enum DynamicRefreshItem { refreshCurrentDynamicList };
const HvSNMPVarDef kStaticRefreshVars[] = {
    {"1.3.6.1.4.1.171.10.37.35.3.1.4.3", "refreshCurrentStaticList", integer, readwrite, &kRefresh},
    {},
};
enum StaticRefreshItem { refreshCurrentStaticList };
// The two lease tables are read through the list lambda in FormCreate, which sets their SkipValue
// to kUnusedRow.
const HvSNMPVarDef kDynamicListVars[] = {
    {"1.3.6.1.4.1.171.10.37.35.3.1.4.2.1.1", "currentDynamicIndex", integer, notaccess},
    {"1.3.6.1.4.1.171.10.37.35.3.1.4.2.1.2", "currentDynamicHostName", displaystr, readwrite},
    {"1.3.6.1.4.1.171.10.37.35.3.1.4.2.1.3", "Current Dynamic MAC", macaddress, readonly},
    {"1.3.6.1.4.1.171.10.37.35.3.1.4.2.1.4", "Current Dynamic Assigned IP", ipaddress, readonly},
    {"1.3.6.1.4.1.171.10.37.35.3.1.4.2.1.5", "Current Dynamic Lease", timeticks, readonly},
    {},
};
enum DynamicListItem { currentDynamicIndex, currentDynamicHostName, CurrentDynamicMac, CurrentDynamicAssignedIp,
                       CurrentDynamicLease };
const HvSNMPVarDef kStaticListVars[] = {
    {"1.3.6.1.4.1.171.10.37.35.3.1.4.4.1.1", "currentStaticIndex", integer, notaccess},
    {"1.3.6.1.4.1.171.10.37.35.3.1.4.4.1.2", "currentStaticHostName", displaystr, readwrite},
    {"1.3.6.1.4.1.171.10.37.35.3.1.4.4.1.3", "Current Static MAC", macaddress, readonly},
    {"1.3.6.1.4.1.171.10.37.35.3.1.4.4.1.4", "Current Static Assigned IP", ipaddress, readonly},
    {},
};
enum StaticListItem { currentStaticIndex, currentStaticHostName, CurrentStaticMac, CurrentStaticAssignedIp };
// clang-format on

const QString kFormat = QStringLiteral("%s");
const QString kWarning = QStringLiteral("Warning");
const QString kWaring = QStringLiteral("Waring");
const QString kError = QStringLiteral("Error");
const QString kEnable = QStringLiteral("Enable");
const QString kDisable = QStringLiteral("Disable");
const QString kNoAddress = QStringLiteral("0.0.0.0");
const QString kListing = QStringLiteral("Listing data ... ");
const QString kPoolIp = QStringLiteral("Please input valid IP address");
const QString kPoolCount = QStringLiteral("Please input a number between 1 and 254.");
// 31536000 seconds is 365 days, and its eight digits fit Ed_Lease's typing limit.
const QString kLease = QStringLiteral("Please input a number between 60 and 31536000.");
// Leases of unused device rows carry this host name.
const char* const kUnusedRow = "000000000000";

// A field of a dotted address as a number, -1 when it is none.
int Field(const QString& address, int index) {
    const QStringList fields = address.split(u'.');
    if (index < 0) index += int(fields.size());
    if (index < 0 || index >= fields.size()) return -1;
    bool ok = false;
    const int n = fields[index].toInt(&ok);
    return ok && n >= 0 ? n : -1;
}

quint32 Number(const QString& address) {
    quint32 n = 0;
    for (const QString& f : address.split(u'.'))
        n = n << 8 | (f.toUInt() & 255u);
    return n;
}

// The server switch and the static switch always show the same item.
void Mirror(QComboBox* from, QComboBox* to) { to->setCurrentIndex(from->currentIndex()); }
}  // namespace

TFM_DHCP::TFM_DHCP(QWidget* parent)
    : HvPage(parent, "FM_DHCP", QStringLiteral("Advanced \\ DHCP Server")), ui_(std::make_unique<Ui::FM_DHCP>()) {
    ui_->setupUi(this);
    UseFormStatusBar(ui_->StatusBar1);
    OnClick(ui_->Bt_Apply, &TFM_DHCP::Bt_ApplyClick);
    OnClick(ui_->Btn_Add, &TFM_DHCP::Btn_AddClick);
    OnClick(ui_->Btn_Del, &TFM_DHCP::Btn_DelClick);
    OnClick(ui_->Btn_Reserve, &TFM_DHCP::Btn_ReserveClick);
    // reject is overridden below so that the page cannot be closed while a read is pending after a
    // write.
    connect(ui_->Bt_Cancel, &QPushButton::clicked, this, &TFM_DHCP::reject);
    connect(ui_->CB_Fuction1, &QComboBox::activated, this, [this] { Guard([this] { CB_Fuction1Change(); }); });
    connect(ui_->CB_Fuction2, &QComboBox::activated, this, [this] { Guard([this] { CB_Fuction2Change(); }); });
    connect(ui_->PageControl1, &QTabWidget::currentChanged, this, [this] {
        // switchingTab_ is set while the code itself changes the tab, so only the user's tab
        // switches reread the domain status.
        if (!switchingTab_) Guard([this] { PageControl1Change(); });
    });
    connect(ui_->User_ListView, &QTreeWidget::itemSelectionChanged, this,
            [this] { Guard([this] { User_ListViewSelect(); }); });
    connect(ui_->LV_DynPool, &QTreeWidget::itemSelectionChanged, this,
            [this] { ui_->Btn_Reserve->setEnabled(!ui_->LV_DynPool->selectedItems().isEmpty() && !WirelessClient()); });
    ui_->Btn_Reserve->setEnabled(false);
    for (QTreeWidget* list : {ui_->User_ListView, ui_->LV_DynPool, ui_->LV_StaticPool}) {
        list->setRootIsDecorated(false);
        list->setSelectionBehavior(QAbstractItemView::SelectRows);
    }
    // The list of current static leases is for viewing only.
    ui_->LV_StaticPool->setSelectionMode(QAbstractItemView::NoSelection);
    // An HvException from FormCreate is shown on all three tab status bars, so the error is
    // visible whichever tab is open.
    Guard([this] {
        try {
            FormCreate();
        } catch (const HvException& e) {
            for (HvStatusBar* bar : {ui_->StatusBar1, ui_->StatusBar2, ui_->StatusBar3})
                bar->SetSimpleText(QString::fromStdString(e.Text()));
        }
    });
    // Limits: 15 characters for a dotted address, 3 for the pool count up to 254, 8 for a lease up
    // to 31536000, 30 for a domain name, and 12 for a MAC typed as hex digits only, which
    // Btn_AddClick requires.
    const std::pair<QLineEdit*, int> limits[] = {{ui_->Ed_IPAF, 15},
                                                 {ui_->Ed_PoolRan, 3},
                                                 {ui_->Ed_SubMask, 15},
                                                 {ui_->Ed_Gateway, 15},
                                                 {ui_->Ed_Wins, 15},
                                                 {ui_->Ed_DNS, 15},
                                                 {ui_->Ed_DomNa, 30},
                                                 {ui_->Ed_Lease, 8},
                                                 {ui_->ED_StaticHostName, 20},
                                                 {ui_->ED_StaticAssignIP, 15},
                                                 {ui_->ED_StaticAssignMAC, 12},
                                                 {ui_->ED_StaticSubMask, 15},
                                                 {ui_->ED_StaticGateway, 15},
                                                 {ui_->ED_StaticWins, 15},
                                                 {ui_->ED_StaticDNS, 15},
                                                 {ui_->ED_StaticDoname, 30}};
    for (const auto& [edit, length] : limits)
        HvTypingLimit::Set(edit, length);
}

TFM_DHCP::~TFM_DHCP() = default;

std::vector<const HvSNMPVarDef*> TFM_DHCP::VarTables() {
    return {kApModeVars,         kLanVars,           kPoolVars,        kServerVars,
            kStaticSwitchVars,   kDomainStatusVars,  kStaticTableVars, kStaticDeleteVars,
            kDynamicRefreshVars, kStaticRefreshVars, kDynamicListVars, kStaticListVars};
}

bool TFM_DHCP::IsValidDhcpName(const QString& name) {
    // An empty name matches, so callers that need a name must test for emptiness themselves.
    static const QRegularExpression valid(QStringLiteral("^[A-Za-z0-9@._-]*$"));
    return valid.match(name).hasMatch();
}

QString TFM_DHCP::LeaseText(const QString& ticks, qint64* hundredths) {
    // This matches tick texts such as "2 days, 3:04:05.06" or "0:00:45.00"; "1 day " without the
    // comma also passes.
    static const QRegularExpression form(QStringLiteral(R"(^(?:(\d+) days?,? )?(\d+):(\d\d):(\d\d)\.(\d\d)$)"));
    const QRegularExpressionMatch m = form.match(ticks);
    if (!m.hasMatch()) {
        // A text that does not match is shown unchanged and sorts as -1.
        if (hundredths) *hundredths = -1;
        return ticks;
    }
    const qint64 days = m.captured(1).toLongLong(), hours = m.captured(2).toLongLong(),
                 minutes = m.captured(3).toLongLong(), seconds = m.captured(4).toLongLong();
    if (hundredths)
        *hundredths = (((days * 24 + hours) * 60 + minutes) * 60 + seconds) * 100 + m.captured(5).toLongLong();
    const QString mm = m.captured(3), ss = m.captured(4);
    // Once days are shown, seconds are dropped. Below a day, every unit from the largest non-zero
    // one down is shown, so "0:00:45.00" gives "45 s"; all zeros give "expired".
    if (days > 0)
        return QStringLiteral("%1 %2 %3 h %4 min").arg(days).arg(days == 1 ? "day" : "days").arg(hours).arg(mm);
    if (hours > 0) return QStringLiteral("%1 h %2 min %3 s").arg(hours).arg(mm, ss);
    if (minutes > 0) return QStringLiteral("%1 min %2 s").arg(minutes).arg(ss);
    if (seconds > 0) return QStringLiteral("%1 s").arg(seconds);
    return QStringLiteral("expired");
}

bool TFM_DHCP::WirelessClient() const { return ui_->CB_APMode->currentText() == u"Wireless Client"; }

void TFM_DHCP::FormCreate() {
    Ui::FM_DHCP& ui = *ui_;
    // The lists and buttons stay off until StaticTableRead enables them after a good table read.
    ui.LV_StaticPoolSet->setEnabled(false);
    ui.User_ListView->setEnabled(false);
    ui.Bt_Apply->setEnabled(false);
    ui.Bt_Cancel->setEnabled(false);
    ui.Bt_Refresh->setEnabled(false);
    // reads gathers the opening reads. Its Get results decide whether the pool count and the
    // switch mirroring are applied, and Silent() decides whether the table and lease reads are
    // started.
    HvOpeningReads reads;

    apMode_ = NewRequest(kApModeVars, MVT_SV, true);
    apMode_->Request.Timeout = DefaultTimeout;  // the framework's
    apMode_->BindComboBox(dot11ApMode, ui.CB_APMode);
    reads.Get(*apMode_);

    lan_ = NewRequest(kLanVars, MVT_SV, true);
    lan_->Request.Timeout = 1000;
    lan_->BindFormat(hIPAddress, kFormat, ui.ED_IpAddr);
    reads.Get(*lan_);

    pool_ = NewRequest(kPoolVars, MVT_SV, true);
    pool_->BindFormat(dynamicIpPoolStart, kFormat, ui.Ed_IPAF);
    pool_->BindFormat(dynamicIpPoolEnd, kFormat, ui.Ed_PoolRan);
    pool_->BindFormat(dynamicMask, kFormat, ui.Ed_SubMask);
    pool_->BindFormat(dynamicGateway, kFormat, ui.Ed_Gateway);
    pool_->BindFormat(dynamicWins, kFormat, ui.Ed_Wins);
    pool_->BindFormat(dynamicDns, kFormat, ui.Ed_DNS);
    pool_->BindFormat(dynamicDomainName, kFormat, ui.Ed_DomNa);
    pool_->BindFormat(dynamicLeaseTime, QStringLiteral("%u"), ui.Ed_Lease);
    pool_->SetStatusControl(ui.StatusBar1);
    pool_->Texts.GetOk = QStringLiteral("Get OK!");
    ui.StatusBar1->SetSimpleText(kListing);
    // The count is computed only after a good pool read, because only then does the range edit
    // hold the pool's last address.
    if (reads.Get(*pool_)) {
        PoolEndToCount();
        EmptyZeroAddresses({ui.Ed_Gateway, ui.Ed_Wins, ui.Ed_DNS});
    }

    server_ = NewRequest(kServerVars, SVT_SV, true);
    server_->BindComboBox(dhcpServerControl, ui.CB_Fuction1);
    staticSwitch_ = NewRequest(kStaticSwitchVars, SVT_SV, true);
    staticSwitch_->BindComboBox(dhcpServerStaticControl, ui.CB_Fuction2);
    // && stops after a failed server read and leaves the static switch unread. When both are read,
    // the server's item is copied into the static box.
    if (reads.Get(*server_) && reads.Get(*staticSwitch_)) {
        Mirror(ui.CB_Fuction1, ui.CB_Fuction2);
        ApplyEnableRules();
    }
    // The pool's "Get OK!" stays; the switches' writes report on their tabs.
    server_->SetStatusControl(ui.StatusBar1);
    server_->Texts.SetOk = QStringLiteral("Setting Success!");
    staticSwitch_->SetStatusControl(ui.StatusBar2);
    staticSwitch_->Texts.SetOk = QStringLiteral("Setting Success!");
    staticSwitch_->Texts.SetError = QStringLiteral("Setting Error!");
    // In client mode both boxes show Disable and cannot be changed.
    if (WirelessClient()) {
        for (QComboBox* box : {ui.CB_Fuction1, ui.CB_Fuction2}) {
            kSwitch.SelectIn(*box, "Disable");
            box->setEnabled(false);
        }
    }

    domainStatus_ = NewRequest(kDomainStatusVars, SVT_SV, true);
    domainStatus_->BindComboBox(dhcpServerDomainNameStatus, ui.CB_DNStatus);
    reads.Get(*domainStatus_);

    table_ = NewRequest(kStaticTableVars, MVT_UMV, false);
    table_->Request.Timeout = 10000;
    table_->BindListView(ui.LV_StaticPoolSet, true);
    table_->BindControl(StaticIndex, ui.Lb_Index);
    table_->BindComboBox(StaticStatus, ui.CB_StaticStatus);
    table_->BindFormat(staticHostName, kFormat, ui.ED_StaticHostName);
    table_->BindFormat(StaticIpAddress, kFormat, ui.ED_StaticAssignIP);
    table_->BindFormat(StaticMacAddress, QStringLiteral("%h"), ui.ED_StaticAssignMAC);
    table_->BindFormat(StaticMask, kFormat, ui.ED_StaticSubMask);
    table_->BindFormat(StaticGateway, kFormat, ui.ED_StaticGateway);
    table_->BindFormat(StaticDns, kFormat, ui.ED_StaticDNS);
    table_->BindFormat(StaticWins, kFormat, ui.ED_StaticWins);
    table_->BindFormat(StaticDomainName, kFormat, ui.ED_StaticDoname);
    table_->SetStatusControl(ui.StatusBar2);
    table_->Texts = {
        QStringLiteral("Get OK!"), {}, QStringLiteral("Setting Success!"), QStringLiteral("Setting Error!")};
    reservations_ =
        std::make_unique<HvVisibleList>(ui.User_ListView, *table_, [](const HvTableRow& row, QStringList& cells) {
            if (row[StaticIpAddress] == kNoAddress) return false;
            cells << row[StaticMacAddress] << row[StaticIpAddress] << row[staticHostName];
            return true;
        });
    editor_ = new HvTableEditor(this, *table_, *reservations_);
    // The outcome of a write goes to StaticTableWritten and that of a read to StaticTableRead,
    // each run inside Guard.
    editor_->OnWritten = [this](const HvSNMPError& e) { Guard([this, e] { StaticTableWritten(e); }); };
    editor_->OnRefreshed = [this](const HvSNMPError& e) { Guard([this, e] { StaticTableRead(e); }); };
    // Without this read StaticTableRead never runs, which is why the end of FormCreate enables
    // Cancel itself in the silent case.
    if (!reads.Silent()) {
        ui.StatusBar2->SetSimpleText(kListing);
        editor_->Refresh();
    }

    delete_ = NewRequest(kStaticDeleteVars, SVT_SV, true);
    // Lb_Index also shows the table's StaticIndex, so a delete writes the index of the row on
    // display.
    delete_->BindControl(dhcpServerStaticDelete, ui.Lb_Index);
    delete_->SetStatusControl(ui.StatusBar2);
    const bool client = WirelessClient();
    for (QWidget* w : std::initializer_list<QWidget*>{ui.CB_Fuction1, ui.CB_Fuction2, ui.Bt_RefreshDynamicPool,
                                                      ui.Bt_RefreshStaticPool})
        w->setEnabled(!client);

    dynamicRefresh_ = NewRequest(kDynamicRefreshVars, SVT_SV, false);
    dynamicRefresh_->BindComboBox(refreshCurrentDynamicList, ui.CoboxDynamic);
    staticRefresh_ = NewRequest(kStaticRefreshVars, SVT_SV, false);
    staticRefresh_->BindComboBox(refreshCurrentStaticList, ui.CoboxStatic);
    // Builds one lease-list request from its column set (MVT_FMV), the hidden list it fills and
    // its status bar, skipping rows that hold kUnusedRow.
    auto list = [this](const HvSNMPVarDef* defs, QTreeWidget* hidden, HvStatusBar* bar) {
        auto r = std::make_unique<New_req2Edit>(this);
        r->Request.VarList.Assign(HvSNMPVarList(defs, MVT_FMV, 1));
        r->Request.Timeout = 10000;
        r->SkipValue = kUnusedRow;
        r->BindListView(hidden, true);
        r->SetStatusControl(bar);
        r->Texts = {QStringLiteral("Get OK"), QStringLiteral("Setting Error!"), {}, {}};
        New_req2Edit* raw = r.get();
        // RowNumber goes back to 1 before each read, so every walk starts again at the first row.
        // raw stays valid because the lambda is stored inside the request it points to.
        r->OnBeforeGet = [raw] { raw->RowNumber = 1; };
        return r;
    };
    for (auto* trigger : {dynamicRefresh_.get(), staticRefresh_.get()}) {
        trigger->Texts = {{}, {}, QStringLiteral("Setting Sucess!"), QStringLiteral("Setting Error!")};
        trigger->Request.Timeout = 10000;
    }
    dynamicRefresh_->SetStatusControl(ui.StatusBar3);
    staticRefresh_->SetStatusControl(ui.StatusBar4);
    dynamicList_ = list(kDynamicListVars, ui.LV_Dy, ui.StatusBar3);
    staticList_ = list(kStaticListVars, ui.LV_Static, ui.StatusBar4);
    dynamicLeases_ =
        std::make_unique<HvVisibleList>(ui.LV_DynPool, *dynamicList_, [](const HvTableRow& row, QStringList& cells) {
            cells << row[currentDynamicHostName] << row[CurrentDynamicMac] << row[CurrentDynamicAssignedIp]
                  << LeaseText(row[CurrentDynamicLease]);
            return true;
        });
    // Column 3 shows text such as "3 h 04 min"; the sort role holds the hundredths, so the column
    // sorts by duration, with unreadable leases at -1.
    dynamicLeases_->Decorate = [](const HvTableRow& row, QTreeWidgetItem& item) {
        qint64 hundredths = -1;
        LeaseText(row[CurrentDynamicLease], &hundredths);
        item.setData(3, HvVisibleList::SortRole, hundredths);
    };
    staticLeases_ =
        std::make_unique<HvVisibleList>(ui.LV_StaticPool, *staticList_, [](const HvTableRow& row, QStringList& cells) {
            cells << row[currentStaticHostName] << row[CurrentStaticMac] << row[CurrentStaticAssignedIp];
            return true;
        });
    kRefresh.SelectIn(*ui.CoboxDynamic, "refresh");
    kRefresh.SelectIn(*ui.CoboxStatic, "refresh");
    dynamicRefreshList_ = new HvTriggeredList(this, dynamicRefresh_.get(), *dynamicLeases_);
    staticRefreshList_ = new HvTriggeredList(this, staticRefresh_.get(), *staticLeases_);
    connect(ui.Bt_RefreshDynamicPool, &QPushButton::clicked, dynamicRefreshList_, &HvTriggeredList::Start);
    connect(ui.Bt_RefreshStaticPool, &QPushButton::clicked, staticRefreshList_, &HvTriggeredList::Start);
    // At opening, the lease lists are walked only when the opening reads were not silent.
    if (!reads.Silent()) {
        dynamicRefreshList_->Walk();
        staticRefreshList_->Walk();
    }

    ui.Btn_Del->setEnabled(false);
    ui.Bt_Edit->setEnabled(false);
    ui.Btn_Add->setEnabled(true);
    SetStaticEditsEnabled(false);
    // setCurrentIndex would otherwise run PageControl1Change and read the domain status again.
    switchingTab_ = true;
    ui.PageControl1->setCurrentIndex(0);
    switchingTab_ = false;
    if (reads.Silent()) {
        // Nothing more is read: the page can be closed, and opened again once the device answers.
        readPending_ = false;
        ui.Bt_Cancel->setEnabled(true);
        reads.Report(ui.StatusBar1);
    }
}

void TFM_DHCP::SetStaticEditsEnabled(bool enabled) {
    for (QLineEdit* e : {ui_->ED_StaticHostName, ui_->ED_StaticAssignIP, ui_->ED_StaticAssignMAC, ui_->ED_StaticSubMask,
                         ui_->ED_StaticGateway, ui_->ED_StaticWins, ui_->ED_StaticDNS, ui_->ED_StaticDoname})
        e->setEnabled(enabled);
}

// Example: server Enable, reservations Disable and domain status "static" turn the pool edits on
// but Ed_DomNa off, and turn every reservation edit and list off. The reservation domain edit is
// set last, after SetStaticEditsEnabled, so its own rule wins.
void TFM_DHCP::ApplyEnableRules() {
    Ui::FM_DHCP& ui = *ui_;
    const QString domains = ui.CB_DNStatus->currentText();
    const bool dynamicDomain = domains != u"static";
    const bool staticDomain = domains != u"dynamic";
    const bool server = ui.CB_Fuction1->currentText() == kEnable;
    for (QLineEdit* e : {ui.Ed_IPAF, ui.Ed_PoolRan, ui.Ed_SubMask, ui.Ed_Gateway, ui.Ed_Wins, ui.Ed_DNS, ui.Ed_Lease})
        e->setEnabled(server);
    ui.Ed_DomNa->setEnabled(server && dynamicDomain);
    const bool reservations = ui.CB_Fuction2->currentText() == kEnable;
    SetStaticEditsEnabled(reservations);
    ui.LV_StaticPoolSet->setEnabled(reservations);
    ui.User_ListView->setEnabled(reservations);
    ui.ED_StaticDoname->setEnabled(reservations && staticDomain);
}

// After a read the range edit holds the pool's last address; the user sees a count.
void TFM_DHCP::PoolEndToCount() {
    const int end = Field(ui_->Ed_PoolRan->text(), -1);
    const int start = Field(ui_->Ed_IPAF->text(), -1);
    if (end < 0 || end >= 256 || start < 0) return;
    ui_->Ed_PoolRan->setText(QString::number(end - start + 1));
}

bool TFM_DHCP::PoolCountToEnd() {
    const QString start = ui_->Ed_IPAF->text();
    const int end = Field(start, -1) + ui_->Ed_PoolRan->text().toInt() - 1;
    if (end >= 256) return false;
    ui_->Ed_PoolRan->setText(start.section(u'.', 0, 2) + u'.' + QString::number(end));
    return true;
}

void TFM_DHCP::EmptyZeroAddresses(std::initializer_list<QLineEdit*> edits) {
    for (QLineEdit* e : edits)
        if (e->text() == kNoAddress) e->clear();
}

// Asks before a pool the access point's clients cannot use: outside its LAN subnet, or
// holding its own address.
bool TFM_DHCP::ConfirmPoolInLan() {
    // The saved LAN address and the device's mask are the reference; when either is not valid, the
    // pool passes without asking.
    const QString lan = ui_->ED_IpAddr->text();
    const QString mask = QString::fromStdString(lan_->Request.VarList.Item(hSubnetMask).Value);
    if (!HvInputChecks::IsValidHostIp(lan) || !HvInputChecks::IsValidSubnetMask(mask)) return true;
    const QString start = ui_->Ed_IPAF->text(), end = ui_->Ed_PoolRan->text();
    const QString network = HvInputChecks::NetworkOf(lan, mask);
    QString problem;
    if (HvInputChecks::NetworkOf(start, mask) != network || HvInputChecks::NetworkOf(end, mask) != network)
        problem = QStringLiteral(
                      "The address pool %1 - %2 is outside the access point's LAN subnet (%3 / %4): "
                      "its clients could not reach the network.")
                      .arg(start, end, lan, mask);
    else if (Number(start) <= Number(lan) && Number(lan) <= Number(end))
        problem = QStringLiteral(
                      "The address pool %1 - %2 holds the access point's own address %3: a client could "
                      "be given it.")
                      .arg(start, end, lan);
    // Confirming lets the save go on with the pool as typed.
    return problem.isEmpty() || HvDialogs::Confirm(this, kWarning, problem + QStringLiteral("\nSave anyway?"));
}

bool TFM_DHCP::ConfirmReservationInLan(const QString& ip) {
    const QString lan = ui_->ED_IpAddr->text();
    const QString mask = QString::fromStdString(lan_->Request.VarList.Item(hSubnetMask).Value);
    if (!HvInputChecks::IsValidHostIp(lan) || !HvInputChecks::IsValidSubnetMask(mask)) return true;
    // This is the same subnet test for one reserved address, passing without a question when the
    // LAN address or mask is not valid.
    if (HvInputChecks::NetworkOf(ip, mask) == HvInputChecks::NetworkOf(lan, mask)) return true;
    return HvDialogs::Confirm(this, kWarning,
                              QStringLiteral("The address %1 is outside the access point's LAN subnet (%2 / %3): "
                                             "the station could not reach the network.\nSave anyway?")
                                  .arg(ip, lan, mask));
}

void TFM_DHCP::Bt_ApplyClick() {
    Ui::FM_DHCP& ui = *ui_;
    // With the server off, only its switch is written; the pool values are neither checked nor
    // sent.
    if (ui.CB_Fuction1->currentText() == kDisable) {
        server_->Set();
        return;
    }
    const QString start = ui.Ed_IPAF->text(), range = ui.Ed_PoolRan->text(), mask = ui.Ed_SubMask->text();
    const QString domain = ui.Ed_DomNa->text(), lease = ui.Ed_Lease->text();
    bool numeric = false;
    int count = range.toInt(&numeric);
    // A count that is not a number becomes 0, so the 1..254 check fails.
    if (!numeric) count = 0;
    const int last = Field(start, -1);
    // Text that is not a number gives 0, which the 60..31536000 check refuses.
    const qint64 leaseSeconds = lease.toLongLong();
    // An empty address goes out as 0.0.0.0; the edit stays empty, so that a Save that stops
    // later does not leave an address the next Save would refuse.
    auto optionalHost = [](QLineEdit* edit) {
        return edit->text().isEmpty() || HvInputChecks::IsValidHostIp(edit->text());
    };
    using C = HvSaveChecks;
    const bool valid =
        HvSaveChecks(this)
            .Require(!start.isEmpty(), kWarning, kPoolIp, ui.Ed_IPAF)
            .Require(!range.isEmpty(), kWarning, kPoolCount, ui.Ed_PoolRan)
            .Require(count >= 1 && count <= 254, kError, kPoolCount, ui.Ed_PoolRan, C::EmptyAndFocusEdit)
            .Require(last >= 0, kError, kPoolIp, ui.Ed_IPAF, C::EmptyAndFocusEdit)
            .Require(last + count < 256, kError, QStringLiteral("Invaild IP range!"), ui.Ed_PoolRan,
                     C::EmptyAndFocusEdit)
            .Require(domain.isEmpty() || IsValidDhcpName(domain), kWarning, QStringLiteral("Invaild Domain Name!"),
                     ui.Ed_DomNa, C::EmptyAndFocusEdit)
            .Require(!lease.isEmpty(), kWarning, kLease, ui.Ed_Lease)
            .Require(leaseSeconds >= 60 && leaseSeconds <= 31536000, kError, kLease, ui.Ed_Lease, C::EmptyAndFocusEdit)
            .Require(HvInputChecks::IsValidIp(start), kWaring, kPoolIp, ui.Ed_IPAF, C::EmptyAndFocusEdit)
            .Require(!mask.isEmpty() && mask != kNoAddress && HvInputChecks::IsValidSubnetMask(mask), kWaring,
                     QStringLiteral("Please input valid SubMask."), ui.Ed_SubMask, C::EmptyAndFocusEdit)
            .Require(
                [&] { return Field(start, 0) < Field(mask, 0) && HvInputChecks::IsUsableHostInSubnet(start, mask); },
                kWarning, QStringLiteral("Please input valid IP Address."), ui.Ed_IPAF, C::EmptyAndFocusEdit)
            .Require([&] { return optionalHost(ui.Ed_Gateway); }, kWaring,
                     QStringLiteral("Please input valid Gateway."), ui.Ed_Gateway, C::EmptyAndFocusEdit)
            .Require([&] { return optionalHost(ui.Ed_Wins); }, kWaring, QStringLiteral("Invalid WINS!"), ui.Ed_Wins,
                     C::EmptyAndFocusEdit)
            .Require([&] { return optionalHost(ui.Ed_DNS); }, kWaring, QStringLiteral("Please input valid DNS!"),
                     ui.Ed_DNS, C::EmptyAndFocusEdit);
    if (!valid) return;
    // The range edit now holds the last address, the form in which dynamicIpPoolEnd is written;
    // every way out below turns it back into a count.
    PoolCountToEnd();
    if (!ConfirmPoolInLan()) {
        PoolEndToCount();
        return;
    }
    // The switch is written before the pool, and a failed switch write leaves the pool unsent.
    bool written = server_->Set();
    if (written) {
        // With domain status "static", the pool's domain name is not written.
        pool_->Request.VarList.Item(dynamicDomainName).Access =
            ui.CB_DNStatus->currentText() == u"static" ? readonly : readwrite;
        written = pool_->Set();
    }
    // Success is reported only after the pool has been read back as well.
    if (written && pool_->Get()) {
        EmptyZeroAddresses({ui.Ed_Gateway, ui.Ed_Wins, ui.Ed_DNS});
        PoolEndToCount();
        ui.StatusBar1->SetSimpleText(QStringLiteral("Setting Success!"));
    } else {
        // After a failed write or read, the edit may still hold the end address from
        // PoolCountToEnd, so it is turned back into a count.
        PoolEndToCount();
    }
}

void TFM_DHCP::Btn_AddClick() {
    Ui::FM_DHCP& ui = *ui_;
    reservationChosen_ = false;
    // With reservations off, only the static switch is written. The static box then takes the
    // server box's item again, since the two always show the same.
    if (ui.CB_Fuction2->currentText() == kDisable) {
        staticSwitch_->Set();
        Mirror(ui.CB_Fuction1, ui.CB_Fuction2);
        return;
    }
    const QString host = ui.ED_StaticHostName->text(), domain = ui.ED_StaticDoname->text();
    // The MAC is upper-cased before the checks and before the duplicate search below.
    const QString ip = ui.ED_StaticAssignIP->text(), mac = ui.ED_StaticAssignMAC->text().toUpper();
    const QString mask = ui.ED_StaticSubMask->text();
    auto optionalHost = [](const QString& text) { return text.isEmpty() || HvInputChecks::IsValidHostIp(text); };
    using C = HvSaveChecks;
    const bool valid =
        HvSaveChecks(this)
            .Require(!host.isEmpty() && IsValidDhcpName(host), kWarning, QStringLiteral("Invalid Host Name!"),
                     ui.ED_StaticHostName)
            .Require(domain.isEmpty() || IsValidDhcpName(domain), kWarning, QStringLiteral("Invalid Domain Name!"),
                     ui.ED_StaticDoname)
            .Require(!ip.isEmpty(), kWarning, kPoolIp, ui.ED_StaticAssignIP)
            .Require(HvInputChecks::IsValidIp(ip), kWaring, kPoolIp, ui.ED_StaticAssignIP, C::EmptyAndFocusEdit)
            .Require(ip != kNoAddress && ip != ui.ED_IpAddr->text(), kWaring,
                     QStringLiteral("Please input valid IP address."), ui.ED_StaticAssignIP, C::EmptyAndFocusEdit)
            .Require(!mac.isEmpty() && mac != QLatin1String(kUnusedRow) && mac.size() == 12, kWaring,
                     QStringLiteral("Please input valid MAC address."), ui.ED_StaticAssignMAC, C::EmptyAndFocusEdit)
            .RequireOwnMessage([&] { return HvInputChecks::IsValidUnicastMac(mac, this); }, ui.ED_StaticAssignMAC,
                               C::EmptyAndFocusEdit)
            .Require([&] { return HvInputChecks::IsValidSubnetMask(mask); }, kWaring,
                     QStringLiteral("Please input valid SubMask."), ui.ED_StaticSubMask, C::EmptyAndFocusEdit)
            .Require([&] { return Field(ip, 0) < Field(mask, 0) && HvInputChecks::IsUsableHostInSubnet(ip, mask); },
                     kWarning, QStringLiteral("Please input valid IP Address."), ui.ED_StaticAssignIP,
                     C::EmptyAndFocusEdit)
            .Require([&] { return optionalHost(ui.ED_StaticGateway->text()); }, kWaring,
                     QStringLiteral("Please input valid Gateway."), ui.ED_StaticGateway, C::EmptyAndFocusEdit)
            .Require([&] { return optionalHost(ui.ED_StaticWins->text()); }, kWaring,
                     QStringLiteral("Please input valid Wins."), ui.ED_StaticWins, C::EmptyAndFocusEdit)
            .Require([&] { return optionalHost(ui.ED_StaticDNS->text()); }, kWaring,
                     QStringLiteral("Please input valid DNS."), ui.ED_StaticDNS, C::EmptyAndFocusEdit);
    if (!valid || !ConfirmReservationInLan(ip)) return;

    // Restores the edits and buttons that are disabled just below, on each early way out.
    auto enableAgain = [&] {
        ApplyEnableRules();
        ui.Btn_Add->setEnabled(true);
        ui.Btn_Del->setEnabled(false);
    };
    for (QWidget* w : std::initializer_list<QWidget*>{ui.Btn_Del, ui.Btn_Add, ui.Bt_Edit})
        w->setEnabled(false);
    SetStaticEditsEnabled(false);
    // The row chosen in the hidden table is the one written: a free row from PrepareNewReservation
    // or the reservation being edited.
    QTreeWidgetItem* selected = ui.LV_StaticPoolSet->selectedItems().value(0);
    const int macColumn = table_->ColumnOf(StaticMacAddress);
    for (int i = 0; i < ui.LV_StaticPoolSet->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = ui.LV_StaticPoolSet->topLevelItem(i);
        // The row being edited is skipped, so saving a reservation again with its own MAC does not
        // count as a duplicate.
        if (row == selected || row->text(macColumn) != mac) continue;
        HvDialogs::Message(this, kWarning, QStringLiteral("Reject: The MAC has already existed in IP Static pool."));
        enableAgain();
        HvSaveChecks::Focus(ui.ED_StaticAssignMAC);
        return;
    }
    // Every row holds a reservation and none of them is being edited: there is nowhere to write.
    if (!selected) {
        // The message and the reload come from editor_, and the reload shows the table as the
        // device holds it.
        HvDialogs::Message(this, editor_->FullTitle, editor_->FullText);
        enableAgain();
        editor_->Refresh();
        return;
    }
    HvSNMPVarList& vars = table_->Request.VarList;
    // Status through Wins become writable, Index keeps notaccess, and the domain name is settled
    // after the switch write.
    for (int item = StaticStatus; item <= StaticWins; ++item)
        vars.Item(item).Access = readwrite;
    // The static switch is written first; if that fails, the row is not sent.
    if (!staticSwitch_->Set()) {
        enableAgain();
        return;
    }
    // With domain status "dynamic", the reservation's domain name is not written.
    vars.Item(StaticDomainName).Access = ui.CB_DNStatus->currentText() == u"dynamic" ? readonly : readwrite;
    // A written reservation is always marked Enable.
    kSwitch.SelectIn(*ui.CB_StaticStatus, "Enable");
    editor_->Write();
    // The domain name is put back to readwrite right after Write returns, so later uses of the
    // table start with it writable.
    vars.Item(StaticDomainName).Access = readwrite;
}

void TFM_DHCP::StaticTableWritten(const HvSNMPError& outcome) {
    // The write's result also shows on the first tab's bar.
    ui_->StatusBar1->SetSimpleText(ui_->StatusBar2->SimpleText());
    if (outcome.Code != 0) {
        // Typed values stay for another try; a full table is shown as the device holds it.
        ApplyEnableRules();
        ui_->Btn_Add->setEnabled(true);
        const auto& full = editor_->FullCodes;
        // Only the editor's table-full codes trigger a reload; any other failure leaves the page
        // as it is.
        if (std::find(full.begin(), full.end(), outcome.Code) != full.end()) editor_->Refresh();
        return;
    }
    // Until StaticTableRead runs, reject refuses to close the page and Btn_ReserveClick does
    // nothing. The write's status text waits in afterRead_ to be shown after the read's own text.
    readPending_ = true;
    afterRead_ = ui_->StatusBar2->SimpleText();
}

void TFM_DHCP::StaticTableRead(const HvSNMPError& outcome) {
    Ui::FM_DHCP& ui = *ui_;
    // A failed read ends the wait as well: the page can be closed and the read tried again.
    readPending_ = false;
    ui.Bt_Cancel->setEnabled(true);
    if (outcome.Code != 0) {
        // After a failed read the kept message is dropped, so it does not appear after some later
        // read.
        afterRead_.clear();
        ui.StatusBar1->SetSimpleText(ui.StatusBar2->SimpleText());
        return;
    }
    ui.Bt_Apply->setEnabled(true);
    ui.Btn_Add->setEnabled(true);
    ui.Bt_Edit->setEnabled(false);
    ui.Btn_Del->setEnabled(false);
    ui.LV_StaticPoolSet->setEnabled(true);
    ui.User_ListView->setEnabled(true);
    // In client mode the boxes stay at the Disable set in FormCreate.
    if (!WirelessClient()) Mirror(ui.CB_Fuction1, ui.CB_Fuction2);
    reservationChosen_ = false;
    // After each good read, a free row is chosen for the next reservation.
    PrepareNewReservation();
    ApplyEnableRules();
    // A message kept from a write or a delete replaces the read's own text.
    if (!afterRead_.isEmpty()) ui.StatusBar2->SetSimpleText(afterRead_);
    afterRead_.clear();
}

// Selects the first free row for a new reservation and fills in the pool's settings as its
// defaults. False when every row holds a reservation.
bool TFM_DHCP::PrepareNewReservation() {
    Ui::FM_DHCP& ui = *ui_;
    QTreeWidgetItem* free = nullptr;
    const int ipColumn = table_->ColumnOf(StaticIpAddress);
    // The first free row in table order is chosen. With none, SelectAlone gets nullptr and the
    // function returns false.
    for (int i = 0; i < ui.LV_StaticPoolSet->topLevelItemCount() && !free; ++i)
        if (ui.LV_StaticPoolSet->topLevelItem(i)->text(ipColumn) == kNoAddress)
            free = ui.LV_StaticPoolSet->topLevelItem(i);
    HvVisibleList::SelectAlone(ui.LV_StaticPoolSet, free);
    ui.ED_StaticHostName->clear();
    ui.ED_StaticAssignIP->clear();
    ui.ED_StaticAssignMAC->clear();
    // The new reservation's mask, DNS, gateway, WINS and domain start as the pool's values.
    ui.ED_StaticSubMask->setText(ui.Ed_SubMask->text());
    ui.ED_StaticDNS->setText(ui.Ed_DNS->text());
    ui.ED_StaticGateway->setText(ui.Ed_Gateway->text());
    ui.ED_StaticWins->setText(ui.Ed_Wins->text());
    ui.ED_StaticDoname->setText(ui.Ed_DomNa->text());
    return free != nullptr;
}

void TFM_DHCP::User_ListViewSelect() {
    Ui::FM_DHCP& ui = *ui_;
    // SelectedHiddenRow gives the full-table row behind the chosen visible one, or nullptr when
    // nothing is chosen.
    if (QTreeWidgetItem* row = reservations_->SelectedHiddenRow()) {
        reservationChosen_ = true;
        HvVisibleList::SelectAlone(ui.LV_StaticPoolSet, row);
        ui.Btn_Del->setEnabled(true);
        // Unset addresses of the chosen reservation show as empty edits.
        EmptyZeroAddresses({ui.ED_StaticGateway, ui.ED_StaticWins, ui.ED_StaticDNS});
    } else {
        // A click beside the reservations starts a new one.
        reservationChosen_ = false;
        ui.Btn_Del->setEnabled(false);
        PrepareNewReservation();
    }
    // Edit and Add are enabled in both cases; Delete only for an existing reservation.
    ui.Bt_Edit->setEnabled(true);
    ui.Btn_Add->setEnabled(true);
    ApplyEnableRules();
}

void TFM_DHCP::Btn_DelClick() {
    Ui::FM_DHCP& ui = *ui_;
    // No delete is started while the table request is Busy or when no existing reservation was
    // chosen.
    if (table_->Busy || !reservationChosen_) return;
    // Lb_Index must hold an index, because the delete request writes that label.
    if (!reservations_->SelectedHiddenRow() || ui.Lb_Index->text().isEmpty()) return;
    if (!HvDialogs::Confirm(this, kWarning, QStringLiteral("Are you sure that you want to delete this entry?"))) return;
    // afterRead_ is shown after the reload, which would otherwise cover it. The reload runs
    // whether or not the delete was written.
    if (delete_->Set()) afterRead_ = QStringLiteral("Delete OK!");
    editor_->Refresh();
}

void TFM_DHCP::Btn_ReserveClick() {
    Ui::FM_DHCP& ui = *ui_;
    const QTreeWidgetItem* lease = ui.LV_DynPool->selectedItems().value(0);
    // No new reservation is started while a read after a write is pending.
    if (!lease || readPending_ || WirelessClient()) return;
    ui.User_ListView->clearSelection();
    // PrepareNewReservation picks the free row; with none left, the table-full message is shown
    // and nothing is filled in.
    if (!PrepareNewReservation()) {
        HvDialogs::Message(this, editor_->FullTitle, editor_->FullText);
        return;
    }
    // Columns 0, 1 and 2 hold host name, MAC and IP, the order in which dynamicLeases_ builds
    // them. A host name with other characters is left for the user to type.
    if (IsValidDhcpName(lease->text(0))) ui.ED_StaticHostName->setText(lease->text(0));
    ui.ED_StaticAssignMAC->setText(lease->text(1));
    ui.ED_StaticAssignIP->setText(lease->text(2));
    if (ui.CB_Fuction2->currentText() == kDisable) {
        // Reservations need the static pool: switched on here, written with Save.
        kSwitch.SelectIn(*ui.CB_Fuction2, "Enable");
        Mirror(ui.CB_Fuction2, ui.CB_Fuction1);
    }
    // As in FormCreate, the flag keeps this tab change from rereading the domain status.
    switchingTab_ = true;
    ui.PageControl1->setCurrentWidget(ui.TabStatic);
    switchingTab_ = false;
    ApplyEnableRules();
    ui.Btn_Add->setEnabled(true);
    ui.StatusBar2->SetSimpleText(
        QStringLiteral("New reservation for %1: check it and press Save.").arg(lease->text(1)));
    ui.ED_StaticHostName->setFocus();
}

void TFM_DHCP::CB_Fuction1Change() {
    Mirror(ui_->CB_Fuction1, ui_->CB_Fuction2);
    // The two boxes mirror each other in both directions, and enabling the server also turns Save
    // on.
    if (ui_->CB_Fuction1->currentText() == kEnable) ui_->Bt_Apply->setEnabled(true);
    ApplyEnableRules();
}

void TFM_DHCP::CB_Fuction2Change() {
    Mirror(ui_->CB_Fuction2, ui_->CB_Fuction1);
    ApplyEnableRules();
}

void TFM_DHCP::PageControl1Change() {
    // Each tab switch by the user rereads the domain status, so the domain edits follow the
    // device's current setting.
    domainStatus_->Get();
    ApplyEnableRules();
}

void TFM_DHCP::reject() {
    // Closing is refused until StaticTableRead has run after a good table write; a failed read
    // clears the flag as well.
    if (readPending_) return;
    HvPage::reject();
}
