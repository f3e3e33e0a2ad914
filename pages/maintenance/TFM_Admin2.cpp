// SPDX-License-Identifier: GPL-3.0-or-later
#include "TFM_Admin2.h"

#include "HvDialogs.h"
#include "HvInputChecks.h"
#include "HvOptionList.h"
#include "HvSNMPRequest2Edits.h"
#include "HvSNMPVarDef.h"
#include "HvSaveChecks.h"
#include "HvStatusBar.h"
#include "HvTableEditor.h"
#include "HvTypingLimit.h"
#include "HvVisibleList.h"
#include "TFM_Waiting.h"
#include "ui_TFM_Admin2.h"

#include <QScopeGuard>

#include <algorithm>

namespace {
using namespace HvSyntax;
using namespace HvAccess;

// Each pairs table ends with a null-text entry that closes it; ValueIn maps a combo index to the
// entry at that position, e.g. index 1 "Enable" gives 1.
const HvOptionPair kEnablePairs[] = {{0, "Disable"}, {1, "Enable"}, {0, nullptr}};
const HvOptionList kEnable(kEnablePairs);
// "Never" is listed last but has value 0, so combo index 5 gives 0.
const HvOptionPair kTimeoutPairs[] = {{1, "1Min"},   {2, "3Mins"}, {3, "5Mins"}, {4, "10Mins"},
                                      {5, "15Mins"}, {0, "Never"}, {0, nullptr}};
const HvOptionList kTimeout(kTimeoutPairs);
// OKClick composes these values from two bits: 1 for the VLAN ID limit, 2 for the IP range limit,
// and 3 for both.
const HvOptionPair kLimitPairs[] = {{0, "disable"}, {1, "vlanID"}, {2, "ipaddress"}, {3, "both"}, {0, nullptr}};
const HvOptionList kLimit(kLimitPairs);
const HvOptionPair kApModePairs[] = {
    {1, "Access Point"}, {2, "WDS with AP"}, {3, "WDS"}, {4, "Wireless Client"}, {0, nullptr}};
const HvOptionList kApMode(kApModePairs);

// clang-format off
const HvSNMPVarDef kLimitVars[] = {
    {"1.3.6.1.4.1.171.10.37.35.4.10.1.1", "managerIpAddressStatus", integer, readwrite, &kLimit},
    {"1.3.6.1.4.1.171.10.37.35.4.10.3", "manergeVLANTag", integer, readwrite},
    {},
};
// Each enum lists its var table's items in order, so its values are the item indices that the Bind
// calls and VarList.Item take.
enum LimitItem { managerIpAddressStatus, manergeVLANTag };
const HvSNMPVarDef kVlanVars[] = {
    {"1.3.6.1.4.1.171.10.37.35.3.6.1.1", "dot11VlanStatus", integer, readwrite, &kEnable},
    {},
};
enum VlanItem { dot11VlanStatus };
const HvSNMPVarDef kNapVars[] = {
    {"1.3.6.1.4.1.171.10.37.35.2.1.3.3.2.1.1.22.1", "dot11NetworkAccessProtection", integer, readwrite, &kEnable},
    {},
};
enum NapItem { dot11NetworkAccessProtection };
const HvSNMPVarDef kConsoleVars[] = {
    {"1.3.6.1.4.1.171.10.37.35.4.4.1.0", "telnet", integer, readwrite, &kEnable},
    {"1.3.6.1.4.1.171.10.37.35.4.4.2.0", "ssh", integer, readwrite, &kEnable},
    {},
};
enum ConsoleItem { telnet, ssh };
const HvSNMPVarDef kTimeoutVars[] = {
    {"1.3.6.1.4.1.171.10.37.35.4.4.3", "timeout", integer, readwrite, &kTimeout},
    {},
};
enum TimeoutItem { timeout };
const HvSNMPVarDef kSystemVars[] = {
    {"1.3.6.1.2.1.1.5", "systemName", displaystr, readwrite},
    {"1.3.6.1.2.1.1.6", "systemLocation", displaystr, readwrite},
    {},
};
enum SystemItem { systemName, systemLocation };
const HvSNMPVarDef kLoginVars[] = {
    {"1.3.6.1.4.1.171.10.37.35.4.1.1.1.2.1", "usersName", displaystr, readwrite},
    {"1.3.6.1.4.1.171.10.37.35.4.1.1.1.3.1", "usersPassword", displaystr, readwrite},
    {},
};
enum LoginItem { usersName, usersPassword };
const HvSNMPVarDef kRangeVars[] = {
    {"", "managerIpAddressIndex", integer, notaccess},  // key column, read from the instance
    {"1.3.6.1.4.1.171.10.37.35.4.10.1.4.1.3", "managerIpAddressPoolStart", ipaddress, readwrite},
    {"1.3.6.1.4.1.171.10.37.35.4.10.1.4.1.4", "managerIpAddressPoolEnd", ipaddress, readwrite},
    {},
};
// Btn_DelClick reads item 0, the row's key, and writes it as managerDelete.
enum RangeItem { managerIpAddressIndex, managerIpAddressPoolStart, managerIpAddressPoolEnd };
const HvSNMPVarDef kDeleteVars[] = {
    {"1.3.6.1.4.1.171.10.37.35.4.10.1.3", "managerDelete", integer, readwrite},
    {},
};
enum DeleteItem { managerDelete };
const HvSNMPVarDef kApArrayVars[] = {
    {"1.3.6.1.4.1.171.10.37.35.3.11.1.1.1", "dot11APArrayStatus", integer, readwrite, &kEnable},
    {},
};
enum ApArrayItem { dot11APArrayStatus };
const HvSNMPVarDef kWebRedirectionVars[] = {
    {"1.3.6.1.4.1.171.10.37.35.3.14.1.1", "dot11WebRedirectionStatus", integer, readwrite, &kEnable},
    {},
};
enum WebRedirectionItem { dot11WebRedirectionStatus };
const HvSNMPVarDef kApModeVars[] = {
    {"1.3.6.1.4.1.171.10.37.35.2.1.3.3.1.1.1.28.1", "dot11ApMode", integer, readwrite, &kApMode},
    {},
};
enum ApModeItem { dot11ApMode };
// clang-format on

const QString kWarning = QStringLiteral("Warning");
const QString kWaring = QStringLiteral("Waring");
const QString kError = QStringLiteral("Error");
const QString kBadRange = QStringLiteral("Invalid IP address range for Administrator!");
// Btn_AddClick refuses a new range once the visible list shows this many ranges in use.
constexpr int kMaxRanges = 4;

// The option value a combo box shows, -1 when nothing is selected.
int ValueIn(const HvOptionList& options, const QComboBox* combo) {
    // currentIndex is -1 when nothing is selected; an index beyond the option list also gives -1.
    const int index = combo->currentIndex();
    return index < 0 || index >= options.Count() ? -1 : options.Entry(index).IntValue;
}

void SelectValue(const HvOptionList& options, QComboBox* combo, int value) {
    // The value is looked up as text, and whatever index IndexOfValue returns is passed on
    // unchanged.
    combo->setCurrentIndex(options.IndexOfValue(std::to_string(value)));
}

// The address as one number, field by field; 0 for text that is not an address.
quint32 AddressValue(const QString& text) {
    const QStringList fields = text.split(u'.');
    if (fields.size() != 4) return 0;
    quint32 value = 0;
    for (const QString& f : fields)
        value = (value << 8) + f.toUInt();
    return value;
}

bool IsUserName(const QString& name) {
    // all_of is true for an empty name, so an empty user name passes this check.
    return std::all_of(name.begin(), name.end(), [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'@' ||
               c == u'.' || c == u'_' || c == u'-';
    });
}

// Overwrites a secret before its memory goes back to the heap.
void Wipe(std::string& s) {
    // Writing through volatile keeps the compiler from dropping stores to memory that is about to
    // be released; clear only resets the size.
    volatile char* p = s.data();
    for (std::size_t i = 0; i < s.size(); ++i)
        p[i] = 0;
    s.clear();
}
}  // namespace

TFM_Admin2::TFM_Admin2(QWidget* parent)
    : HvPage(parent, "FM_Admin2", QStringLiteral("Tools \\ Administration")), ui_(std::make_unique<Ui::FM_Admin2>()) {
    ui_->setupUi(this);
    UseFormStatusBar(ui_->StatusBar);
    OnClick(ui_->CheckBox_VID, &TFM_Admin2::CheckBox_VIDClick);
    OnClick(ui_->CkBx_ManagerState, &TFM_Admin2::CkBx_ManagerStateClick);
    OnClick(ui_->CheckBox_Console, &TFM_Admin2::CheckBox_ConsoleClick);
    OnClick(ui_->RB_Telnet, &TFM_Admin2::RB_Click);
    OnClick(ui_->RB_SHH, &TFM_Admin2::RB_Click);
    OnClick(ui_->Btn_Add, &TFM_Admin2::Btn_AddClick);
    OnClick(ui_->Btn_Del, &TFM_Admin2::Btn_DelClick);
    OnClick(ui_->OK, &TFM_Admin2::OKClick);
    connect(ui_->Cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Delete is enabled only while a visible range is selected.
    connect(ui_->ListView_User, &QTreeWidget::itemSelectionChanged, this,
            [this] { ui_->Btn_Del->setEnabled(!ui_->ListView_User->selectedItems().isEmpty()); });
    // All device reads happen in FormCreate, so the control states set below start from what the
    // device returned.
    Guard([this] { FormCreate(); });

    for (QLineEdit* e : {ui_->Ed_Usr, ui_->Ed_OPwd, ui_->Ed_NPwd, ui_->Ed_CNP})
        HvTypingLimit::Set(e, 64);
    HvTypingLimit::Set(ui_->Ed_VID, 4);
    HvTypingLimit::Set(ui_->Ed_SysName, 32);
    HvTypingLimit::Set(ui_->Ed_Location, 32);
    // The console box starts checked when either protocol was read back as Enable.
    ui_->CheckBox_Console->setChecked(ui_->CB_Telnet->currentText() == "Enable" ||
                                      ui_->CB_SHH->currentText() == "Enable");
    // The click handlers below bring the enabled states in line with the boxes as read;
    // CheckBox_ConsoleClick also rewrites the two protocol combo boxes from the radio buttons.
    ClearRangeEdits();
    ui_->Btn_Del->setEnabled(false);
    CkBx_ManagerStateClick();
    CheckBox_ConsoleClick();
}

// Secrets are wiped here too, for a page destroyed without done.
TFM_Admin2::~TFM_Admin2() { WipeSecrets(); }

// Returns all twelve var tables defined above.
std::vector<const HvSNMPVarDef*> TFM_Admin2::VarTables() {
    return {kLimitVars, kVlanVars,  kNapVars,    kConsoleVars, kTimeoutVars,        kSystemVars,
            kLoginVars, kRangeVars, kDeleteVars, kApArrayVars, kWebRedirectionVars, kApModeVars};
}

void TFM_Admin2::done(int result) {
    // Wiped before the base class closes the page, whatever the result.
    WipeSecrets();
    HvPage::done(result);
}

void TFM_Admin2::FormCreate() {
    const QString s = QStringLiteral("%s");
    limit_ = NewRequest(kLimitVars, SVT_SV, true);
    limit_->BindComboBox(managerIpAddressStatus, ui_->CB_managerIpAddressStatus);
    limit_->BindFormat(manergeVLANTag, QStringLiteral("%u"), ui_->Ed_VID);
    limit_->SetStatusControl(StatusBar);
    vlan_ = NewRequest(kVlanVars, SVT_SV, true);
    vlan_->BindComboBox(dot11VlanStatus, ui_->CB_VlanStatus);
    vlan_->SetStatusControl(StatusBar);
    nap_ = NewRequest(kNapVars, MVT_SV, true);
    nap_->BindComboBox(dot11NetworkAccessProtection, ui_->CB_NapStatus);
    nap_->SetStatusControl(StatusBar);
    // The combo box is read right after these Gets, so it must already hold the device's limit
    // value.
    limit_->Get();
    vlan_->Get();
    nap_->Get();
    // The limit value is split into bits: 3 ("both") checks both boxes, 2 only the IP range box,
    // and -1 (nothing selected) neither.
    const int limit = ValueIn(kLimit, ui_->CB_managerIpAddressStatus);
    ui_->CheckBox_VID->setChecked(limit > 0 && (limit & 1));
    ui_->CkBx_ManagerState->setChecked(limit > 0 && (limit & 2));
    CheckBox_VIDClick();

    console_ = NewRequest(kConsoleVars, MVT_SV, true);
    console_->BindComboBox(telnet, ui_->CB_Telnet);
    console_->BindComboBox(ssh, ui_->CB_SHH);
    console_->SetStatusControl(StatusBar);
    // The dialog appears when console_ starts a write; OKClick resets progress_ after all writes,
    // and its scope guard resets it as well.
    console_->OnBeforeSet = [this] {
        progress_ = TFM_Waiting::ShowProgress(this, QStringLiteral("Please wait..."),
                                              QStringLiteral("The settings are saving now."));
    };
    // The radio buttons follow the read only when it succeeded; if both protocols came back
    // enabled, both setChecked calls run.
    if (console_->Get()) {
        if (ui_->CB_Telnet->currentText() == "Enable") ui_->RB_Telnet->setChecked(true);
        if (ui_->CB_SHH->currentText() == "Enable") ui_->RB_SHH->setChecked(true);
    }

    timeout_ = NewRequest(kTimeoutVars, SVT_SV, true);
    timeout_->BindComboBox(timeout, ui_->CB_Timeout);
    timeout_->SetStatusControl(StatusBar);
    system_ = NewRequest(kSystemVars, SVT_SV, true);
    system_->BindFormat(systemName, s, ui_->Ed_SysName);
    system_->BindFormat(systemLocation, s, ui_->Ed_Location);
    system_->SetStatusControl(StatusBar);
    // The password is not bound to any control: it is taken out of the read into memory.
    login_ = NewRequest(kLoginVars, MVT_SV, true);
    login_->BindFormat(usersName, s, ui_->Ed_Usr);
    login_->SetStatusControl(StatusBar);
    // After every read, the password is copied into devicePassword_ and wiped from the variable
    // list.
    login_->OnAfterGet = [this] { TakePasswordFromRead(); };
    timeout_->Get();
    system_->Get();
    login_->Get();
    // The name read from the device is what OKClick compares against to decide whether the login
    // changes.
    deviceUserName_ = ui_->Ed_Usr->text();

    // range_ fills the hidden ListView_IpRange; LA_Index, Ed_From and Ed_To are bound to its
    // columns, and Btn_AddClick relies on this to write a free row.
    range_ = NewRequest(kRangeVars, MVT_UMV, false, 1);
    range_->BindListView(ui_->ListView_IpRange);
    range_->BindControl(managerIpAddressIndex, ui_->LA_Index);
    range_->BindFormat(managerIpAddressPoolStart, s, ui_->Ed_From);
    range_->BindFormat(managerIpAddressPoolEnd, s, ui_->Ed_To);
    range_->SetStatusControl(StatusBar);
    range_->Texts.SetOk = QStringLiteral("Set OK!");
    // The visible list numbers the used ranges from 1; a free row starts at 0.0.0.0.
    rangeList_ = new HvVisibleList(ui_->ListView_User, *range_, [this](const HvTableRow& row, QStringList& cells) {
        if (row[managerIpAddressPoolStart] == "0.0.0.0") return false;
        // The number is the count of visible items so far plus one, so left-out rows leave no
        // gaps; used rows at hidden 0 and 2 show as 1 and 2.
        cells << QString::number(ui_->ListView_User->topLevelItemCount() + 1) << row[managerIpAddressPoolStart]
              << row[managerIpAddressPoolEnd];
        return true;
    });
    delete_ = NewRequest(kDeleteVars, SVT_SV, false);
    delete_->BindFormat(managerDelete, s, ui_->Ed_delete);
    delete_->SetStatusControl(StatusBar);
    delete_->Texts.SetOk = QStringLiteral("Delete OK!");
    // Two editors share one visible list: adder_ writes range_ and deleter_ writes delete_ (a row
    // key), and both read range_ again after a successful write.
    adder_ = new HvTableEditor(this, *range_, *rangeList_);
    deleter_ = new HvTableEditor(this, *delete_, *rangeList_);
    // The read after a change would replace the change's text; it is shown again once the
    // lists are up to date.
    const auto written = [this](const QString& text) {
        // A successful write stores its status text; a failed one clears it, so the following
        // refresh shows no stale success text.
        return [this, text](const HvSNMPError& e) { afterRefresh_ = e.Code == 0 ? text : QString(); };
    };
    adder_->OnWritten = written(range_->Texts.SetOk);
    deleter_->OnWritten = written(delete_->Texts.SetOk);
    // Both editors set OnGetDone on the same range_ binding, and deleter_ was built last, so this
    // handler runs after every table read, including those after an add.
    deleter_->OnRefreshed = [this](const HvSNMPError& e) {
        if (e.Code == 0 && !afterRefresh_.isEmpty()) range_->ShowStatusText(afterRefresh_);
        afterRefresh_.clear();
    };
    // The first read of the range table runs asynchronously, so the lists fill in only after
    // FormCreate returns.
    adder_->Refresh();

    apArray_ = NewRequest(kApArrayVars, SVT_SV, true);
    apArray_->BindComboBox(dot11APArrayStatus, ui_->CB_APArryStatus);
    apArray_->SetStatusControl(StatusBar);
    apArray_->Get();
    // noLimits unchecks and disables both limit boxes, then runs their handlers so that the VLAN
    // ID edit, the range edits and Add are disabled too.
    const auto noLimits = [this] {
        for (QCheckBox* box : {ui_->CheckBox_VID, ui_->CkBx_ManagerState}) {
            box->setChecked(false);
            box->setEnabled(false);
        }
        CheckBox_VIDClick();
        CkBx_ManagerStateClick();
    };
    // With the AP array enabled here, or AP mode "Wireless Client" below, the administrator limits
    // are switched off.
    if (ui_->CB_APArryStatus->currentText() == "Enable") noLimits();
    webRedirection_ = NewRequest(kWebRedirectionVars, SVT_SV, true);
    webRedirection_->BindControl(dot11WebRedirectionStatus, ui_->Ckb_WebRedirecitonStatus);
    webRedirection_->SetStatusControl(StatusBar);
    webRedirection_->Get();
    apMode_ = NewRequest(kApModeVars, MVT_SV, true);
    // Only this read gets its own request timeout.
    apMode_->Request.Timeout = 1000;
    apMode_->BindComboBox(dot11ApMode, ui_->CB_APModeForAdmin);
    apMode_->SetStatusControl(StatusBar);
    apMode_->Get();
    if (ui_->CB_APModeForAdmin->currentText() == "Wireless Client") noLimits();
}

void TFM_Admin2::TakePasswordFromRead() {
    std::string& value = login_->Request.VarList.Item(usersPassword).Value;
    Wipe(devicePassword_);
    // The text "(NULL)" means no usable password; passwordKnown_ then stays false and OKClick
    // refuses any login change. The read value is wiped in both cases.
    passwordKnown_ = value != "(NULL)";
    if (passwordKnown_) devicePassword_ = value;
    Wipe(value);
}

void TFM_Admin2::WipeSecrets() {
    Wipe(devicePassword_);
    passwordKnown_ = false;
    // The variable list is wiped only when the login binding exists; the three password edits are
    // cleared in any case.
    if (login_) Wipe(login_->Request.VarList.Item(usersPassword).Value);
    for (QLineEdit* e : {ui_->Ed_OPwd, ui_->Ed_NPwd, ui_->Ed_CNP})
        e->clear();
}

void TFM_Admin2::ClearRangeEdits() {
    ui_->Ed_FromIP->clear();
    ui_->Ed_ToIP->clear();
}

void TFM_Admin2::CheckBox_VIDClick() {
    const bool on = ui_->CheckBox_VID->isChecked();
    ui_->Ed_VID->setEnabled(on);
    // The warning only informs the user; nothing here changes the VLAN, web redirection or access
    // protection settings.
    if (on && (ui_->Ckb_WebRedirecitonStatus->isChecked() || ui_->CB_NapStatus->currentText() == "Enable" ||
               ui_->CB_VlanStatus->currentText() == "Enable"))
        HvDialogs::Message(this, kWarning,
                           QStringLiteral("If Limit Administrator Status enable, VLAN Status,Web Redireciton \n"
                                          "and Network Access Protection Status will be disable!"));
}

void TFM_Admin2::CkBx_ManagerStateClick() {
    const bool on = ui_->CkBx_ManagerState->isChecked();
    // The range edits and the Add button follow the IP limit box.
    for (QWidget* w : std::initializer_list<QWidget*>{ui_->Ed_FromIP, ui_->Ed_ToIP, ui_->Btn_Add})
        w->setEnabled(on);
}

void TFM_Admin2::CheckBox_ConsoleClick() {
    const bool on = ui_->CheckBox_Console->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{ui_->RB_Telnet, ui_->RB_SHH, ui_->CB_Timeout})
        w->setEnabled(on);
    if (on) {
        // Turning the console on with neither radio checked picks Telnet; RB_Click then copies the
        // radio state into the two combo boxes.
        if (!ui_->RB_Telnet->isChecked() && !ui_->RB_SHH->isChecked()) ui_->RB_Telnet->setChecked(true);
        RB_Click();
    } else {
        // When off, both protocols are set to Disable in the hidden combo boxes that console_
        // writes.
        SelectValue(kEnable, ui_->CB_Telnet, 0);
        SelectValue(kEnable, ui_->CB_SHH, 0);
    }
}

void TFM_Admin2::RB_Click() {
    // Each protocol's combo gets 1 when its radio is checked and 0 otherwise.
    SelectValue(kEnable, ui_->CB_Telnet, ui_->RB_Telnet->isChecked() ? 1 : 0);
    SelectValue(kEnable, ui_->CB_SHH, ui_->RB_SHH->isChecked() ? 1 : 0);
}

void TFM_Admin2::Btn_AddClick() {
    if (!range_) return;
    // The visible count is the number of ranges in use, because free rows are left out of it.
    if (ui_->ListView_User->topLevelItemCount() >= kMaxRanges) {
        HvDialogs::Message(this, kWaring, QStringLiteral("Maximum number of IP Range List is 4!!"));
        ClearRangeEdits();
        return;
    }
    const QString from = ui_->Ed_FromIP->text();
    const QString to = ui_->Ed_ToIP->text();
    const QString badIp = QStringLiteral("Please input valid IP address");
    if (!HvSaveChecks(this)
             .Require([&] { return HvInputChecks::IsValidHostIp(from); }, kWaring, badIp, ui_->Ed_FromIP,
                      HvSaveChecks::EmptyAndFocusEdit)
             .Require([&] { return HvInputChecks::IsValidHostIp(to); }, kWaring, badIp, ui_->Ed_ToIP,
                      HvSaveChecks::EmptyAndFocusEdit)
             .Require([&] { return AddressValue(to) >= AddressValue(from); }, kWarning, kBadRange, ui_->Ed_FromIP))
        return;
    // Every used row is checked, also those after the first free one, and a new range that
    // encloses a used one overlaps it as well.
    const quint32 first = AddressValue(from), last = AddressValue(to);
    QTreeWidgetItem* freeRow = nullptr;
    const QTreeWidget* rows = ui_->ListView_IpRange;
    for (int i = 0; i < rows->topLevelItemCount(); ++i) {
        const HvTableRow row(*range_, *rows->topLevelItem(i));
        const QString start = row[managerIpAddressPoolStart], end = row[managerIpAddressPoolEnd];
        if (start == "0.0.0.0" && end == "0.0.0.0") {
            if (!freeRow) freeRow = rows->topLevelItem(i);
        } else if (first <= AddressValue(end) && last >= AddressValue(start)) {
            HvDialogs::Message(this, kWarning, kBadRange);
            HvSaveChecks::Focus(ui_->Ed_FromIP);
            return;
        }
    }
    if (!freeRow) {  // no free row left on the device: nothing is overwritten
        HvDialogs::Message(this, kWaring, QStringLiteral("Maximum number of IP Range List is 4!!"));
        return;
    }
    ui_->ListView_IpRange->clearSelection();
    freeRow->setSelected(true);
    ui_->Ed_From->setText(from);
    ui_->Ed_To->setText(to);
    // Writes the range binding's controls; adder_ reads the table again after success.
    adder_->Write();
    // The edits are cleared as soon as the write has started, not when it completes.
    ClearRangeEdits();
}

void TFM_Admin2::Btn_DelClick() {
    const QList<QTreeWidgetItem*> chosen = ui_->ListView_User->selectedItems();
    if (chosen.isEmpty() || !range_) return;
    const QTreeWidget* rows = ui_->ListView_IpRange;
    for (int i = 0; i < rows->topLevelItemCount(); ++i) {
        const HvTableRow row(*range_, *rows->topLevelItem(i));
        // The visible row is matched to a hidden row by its start and end texts (columns 1 and 2);
        // the first hidden row where both match is deleted.
        if (row[managerIpAddressPoolStart] == chosen[0]->text(1) &&
            row[managerIpAddressPoolEnd] == chosen[0]->text(2)) {
            // The matched row's key goes into the delete control and is written as managerDelete.
            ui_->Ed_delete->setText(row[managerIpAddressIndex]);
            deleter_->Write();
            return;
        }
    }
}

void TFM_Admin2::OKClick() {
    // Nothing is written unless FormCreate has created these bindings.
    if (!limit_ || !console_ || !login_) return;
    const QString vid = ui_->Ed_VID->text();
    bool vidIsNumber = false;
    const uint vidValue = vid.toUInt(&vidIsNumber);
    const QString name = ui_->Ed_SysName->text();
    const QString location = ui_->Ed_Location->text();
    const QString user = ui_->Ed_Usr->text();
    const QString newPassword = ui_->Ed_NPwd->text();
    // The current password is asked for only when the login changes.
    const bool loginChanges = !newPassword.isEmpty() || !ui_->Ed_CNP->text().isEmpty() || user != deviceUserName_;
    const QString blankFirst = QStringLiteral("The first character can't be blank.");
    // The VLAN ID is checked only while its box is on; 0 to 4095 pass, while "4096" or "abc" fail.
    if (!HvSaveChecks(this)
             .Require(!ui_->CheckBox_VID->isChecked() || (vidIsNumber && vidValue <= 4095), kWarning,
                      QStringLiteral("Please input a number between 0 and 4095!"), ui_->Ed_VID,
                      HvSaveChecks::EmptyAndFocusEdit)
             .Require(!name.isEmpty(), kWarning, QStringLiteral("The System Name field can not be blank!"),
                      ui_->Ed_SysName)
             .Require(!name.startsWith(u' '), kError, blankFirst, ui_->Ed_SysName)
             .Require(!location.startsWith(u' '), kError, blankFirst, ui_->Ed_Location)
             .Require(
                 [&] {
                     // loginChanges is true even when only the user name was edited and no
                     // password was typed. If the read gave no password, passwordKnown_ is false,
                     // so nothing typed can match and every login change is refused.
                     return !loginChanges || (passwordKnown_ && ui_->Ed_OPwd->text().toStdString() == devicePassword_);
                 },
                 kWarning, QStringLiteral("Please input the current password correctly!"), ui_->Ed_OPwd))
        return;
    // This group runs only when the first one passed, and only its failure also clears the range
    // edits.
    if (!HvSaveChecks(this)
             .Require(user.size() <= 64, kWarning, QStringLiteral("Please limit user name to 64 characters!"),
                      ui_->Ed_Usr, HvSaveChecks::EmptyAndFocusEdit)
             .Require(IsUserName(user), kWarning, QStringLiteral("Invaild UserName!"), ui_->Ed_Usr,
                      HvSaveChecks::EmptyAndFocusEdit)
             .Require(newPassword.size() <= 64, kWarning, QStringLiteral("Please limit password to 64 characters!"),
                      ui_->Ed_NPwd, HvSaveChecks::EmptyAndFocusEdit)
             .Require(newPassword == ui_->Ed_CNP->text(), kWarning,
                      QStringLiteral("Please input the confirm new password correctly!"), ui_->Ed_NPwd)) {
        ClearRangeEdits();
        return;
    }

    HvSNMPVarList& consoleVars = console_->Request.VarList;
    HvSNMPVarList& limitVars = limit_->Request.VarList;
    // The guard runs when OKClick returns; it closes the progress dialog and restores read-write
    // access on the items changed below for this save.
    const auto restore = qScopeGuard([&] {
        progress_.reset();
        consoleVars.Item(telnet).Access = readwrite;
        consoleVars.Item(ssh).Access = readwrite;
        limitVars.Item(manergeVLANTag).Access = readwrite;
    });

    bool ok = true;
    if (ui_->CheckBox_Console->isChecked()) {
        const bool useTelnet = ui_->RB_Telnet->isChecked();
        // Only the chosen protocol keeps readwrite access and is set to Enable; the other is
        // marked invalid for this write.
        consoleVars.Item(telnet).Access = useTelnet ? readwrite : invalid;
        consoleVars.Item(ssh).Access = useTelnet ? invalid : readwrite;
        SelectValue(kEnable, useTelnet ? ui_->CB_Telnet : ui_->CB_SHH, 1);
        // Every write is tried even after an earlier one failed; ok only records whether all of
        // them succeeded.
        ok = console_->Set() && ok;
        ok = timeout_->Set() && ok;
    } else {
        SelectValue(kEnable, ui_->CB_Telnet, 0);
        SelectValue(kEnable, ui_->CB_SHH, 0);
        ok = console_->Set() && ok;
    }

    const bool byVid = ui_->CheckBox_VID->isChecked();
    // The VLAN box alone gives 1 and both boxes give 3; the limit option list then selects the
    // matching combo entry.
    SelectValue(kLimit, ui_->CB_managerIpAddressStatus,
                (byVid ? 1 : 0) + (ui_->CkBx_ManagerState->isChecked() ? 2 : 0));
    // The VLAN tag stays writable only when limiting by VLAN.
    limitVars.Item(manergeVLANTag).Access = byVid ? readwrite : invalid;
    // The password goes only into this write's values, and only when a new one was typed.
    std::vector<std::string> loginValues = {user.toStdString(), newPassword.toStdString()};
    // usersName is 0 and usersPassword is 1, so columns is "0" or "0,1"; with "0" only the name's
    // item is named.
    const std::string columns =
        std::to_string(usersName) + (newPassword.isEmpty() ? "" : "," + std::to_string(usersPassword));
    const bool loginOk = login_->Set(true, true, columns, &loginValues);
    // The password copy in loginValues is wiped whether the write succeeded or not.
    Wipe(loginValues[1]);
    // Stored state follows the device only after a successful write, so the next save compares
    // against the new name and password.
    if (loginOk) {
        deviceUserName_ = user;
        if (!newPassword.isEmpty()) {
            Wipe(devicePassword_);
            devicePassword_ = newPassword.toStdString();
            passwordKnown_ = true;
        }
    }
    ok = loginOk && ok;
    ok = system_->Set() && ok;
    ok = limit_->Set() && ok;
    // The progress dialog closes before the status text is set.
    progress_.reset();
    for (QLineEdit* e : {ui_->Ed_OPwd, ui_->Ed_NPwd, ui_->Ed_CNP})
        e->clear();
    if (ok) {
        ClearRangeEdits();
        // After full success, the console items are read back so the combo boxes show what the
        // device now holds.
        console_->Get();
        StatusBar->SetSimpleText(QStringLiteral("Set OK!"));
    } else {
        StatusBar->SetSimpleText(QStringLiteral("Setting Error!"));
    }
}
