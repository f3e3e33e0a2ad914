// SPDX-License-Identifier: GPL-3.0-or-later
#include "TFM_QosSetting.h"

#include "HvDialogs.h"
#include "HvInputChecks.h"
#include "HvOpeningReads.h"
#include "HvOptionList.h"
#include "HvSNMPRequest2Edits.h"
#include "HvSNMPVarDef.h"
#include "HvSaveChecks.h"
#include "HvStatusBar.h"
#include "HvTableEditor.h"
#include "HvVisibleList.h"
#include "TFM_Waiting.h"
#include "ui_TFM_QosSetting.h"

#include <algorithm>
#include <string>

namespace {
using namespace HvSyntax;
using namespace HvAccess;

// The option lists map the device's integers to the texts the combo boxes show, and each pair list
// ends with a null text. The "Enable" text of kSwitch is what kEnable is compared against
// throughout the page.
const HvOptionPair kSwitchPairs[] = {{0, "Disable"}, {1, "Enable"}, {0, nullptr}};
const HvOptionList kSwitch(kSwitchPairs);
// In the order the priority list shows them.
const HvOptionPair kPriorityPairs[] = {
    {3, "Background(BK)"}, {2, "Best Effort(BE)"}, {1, "Video(VI)"}, {0, "Voice(VO)"}, {0, nullptr}};
const HvOptionList kPriority(kPriorityPairs);
// Protocol type texts. ProtocolRule maps the first five to the number shown in Ed_ProtocolName;
// "Other" leaves that edit to the user.
const HvOptionPair kProtocolPairs[] = {{0, "Any"},  {1, "TCP"},   {2, "UDP"},  {3, "Both"},
                                       {4, "ICMP"}, {5, "Other"}, {0, nullptr}};
const HvOptionList kProtocol(kProtocolPairs);

// clang-format off
const HvSNMPVarDef kQosVars[] = {
    {"1.3.6.1.4.1.171.10.37.35.3.7.1", "dot11QosStatus", integer, readwrite, &kSwitch},
    {},
};
// Each enum numbers the items of the table above it in the same order, so an enumerator is the
// item's index in the request's variable list. A variable added to a table needs its enumerator at
// the same place.
enum QosItem { dot11QosStatus };
const HvSNMPVarDef kClassifierVars[] = {
    {"1.3.6.1.4.1.171.10.37.35.3.7.2.1", "dot11QosHttp", integer, readwrite, &kSwitch},
    {"1.3.6.1.4.1.171.10.37.35.3.7.2.2", "dot11QosAutomatic", integer, readwrite, &kSwitch},
    {},
};
enum ClassifierItem { dot11QosHttp, dot11QosAutomatic };
// Btn_DelClick writes this with the text of Ed_QosRuleDel, the index of the chosen rule. It is
// never read at opening.
const HvSNMPVarDef kDeleteVars[] = {
    {"1.3.6.1.4.1.171.10.37.35.3.7.2.4", "dot11QosRulesDelete", integer, readwrite},
    {},
};
enum DeleteItem { dot11QosRulesDelete };
// One row per rule slot. Index is notaccess, so it is never written; it only names the row, fills
// the delete edit and ends the state OIDs that Btn_ApplyClick builds.
const HvSNMPVarDef kRuleVars[] = {
    {"1.3.6.1.4.1.171.10.37.35.3.7.2.5.1.1", "dot11QosRulesIndex", integer, notaccess},
    {"1.3.6.1.4.1.171.10.37.35.3.7.2.5.1.2", "dot11QosRulesState", integer, readwrite, &kSwitch},
    {"1.3.6.1.4.1.171.10.37.35.3.7.2.5.1.3", "dot11QosRulesName", displaystr, readwrite},
    {"1.3.6.1.4.1.171.10.37.35.3.7.2.5.1.4", "dot11QosRulespriority", integer, readwrite, &kPriority},
    {"1.3.6.1.4.1.171.10.37.35.3.7.2.5.1.5", "dot11QosRulesProtocol", integer, readwrite},
    {"1.3.6.1.4.1.171.10.37.35.3.7.2.5.1.6", "dot11QosRulesProtocolType", integer, readwrite, &kProtocol},
    {"1.3.6.1.4.1.171.10.37.35.3.7.2.5.1.7", "dot11QosRulesHostOneIpStart", ipaddress, readwrite},
    {"1.3.6.1.4.1.171.10.37.35.3.7.2.5.1.8", "dot11QosRulesHostOneIpEnd", ipaddress, readwrite},
    {"1.3.6.1.4.1.171.10.37.35.3.7.2.5.1.9", "dot11QosRulesHostOneIpRange", integer, readwrite},
    {"1.3.6.1.4.1.171.10.37.35.3.7.2.5.1.10", "dot11QosRulesHostOnePortStart", integer, readwrite},
    {"1.3.6.1.4.1.171.10.37.35.3.7.2.5.1.11", "dot11QosRulesHostOnePortEnd", integer, readwrite},
    {"1.3.6.1.4.1.171.10.37.35.3.7.2.5.1.12", "dot11QosRulesHostOnePortRange", integer, readwrite},
    {"1.3.6.1.4.1.171.10.37.35.3.7.2.5.1.13", "dot11QosRulesHostTwoIpStart", ipaddress, readwrite},
    {"1.3.6.1.4.1.171.10.37.35.3.7.2.5.1.14", "dot11QosRulesHostTwoIpEnd", ipaddress, readwrite},
    {"1.3.6.1.4.1.171.10.37.35.3.7.2.5.1.15", "dot11QosRulesHostTwoIpRange", integer, readwrite},
    {"1.3.6.1.4.1.171.10.37.35.3.7.2.5.1.16", "dot11QosRulesHostTwoPortStart", integer, readwrite},
    {"1.3.6.1.4.1.171.10.37.35.3.7.2.5.1.17", "dot11QosRulesHostTwoPortEnd", integer, readwrite},
    {"1.3.6.1.4.1.171.10.37.35.3.7.2.5.1.18", "dot11QosRulesHostTwoPortRange", integer, readwrite},
    {},
};
// Add relies on this order: HostOnePortStart + 2 is HostOnePortRange (9 + 2 = 11),
// HostTwoPortStart + 2 is HostTwoPortRange (15 + 2 = 17), and the access reset runs from State (1)
// to HostTwoPortRange (17).
enum RuleItem { dot11QosRulesIndex, dot11QosRulesState, dot11QosRulesName, dot11QosRulespriority,
                dot11QosRulesProtocol, dot11QosRulesProtocolType, dot11QosRulesHostOneIpStart,
                dot11QosRulesHostOneIpEnd, dot11QosRulesHostOneIpRange, dot11QosRulesHostOnePortStart,
                dot11QosRulesHostOnePortEnd, dot11QosRulesHostOnePortRange, dot11QosRulesHostTwoIpStart,
                dot11QosRulesHostTwoIpEnd, dot11QosRulesHostTwoIpRange, dot11QosRulesHostTwoPortStart,
                dot11QosRulesHostTwoPortEnd, dot11QosRulesHostTwoPortRange };
// clang-format on
const std::string kStateColumn = "1.3.6.1.4.1.171.10.37.35.3.7.2.5.1.2.";

// Shared check texts. kEnable is compared with the current text of the QoS switch and rule state
// combo boxes.
const QString kWarning = QStringLiteral("Warning");
const QString kEnable = QStringLiteral("Enable");
const QString kInvalidIp = QStringLiteral("Invalid IP address!");
const QString kInvalidIpRange = QStringLiteral("Invalid IP address Range!");
const QString kInvalidPort = QStringLiteral("Invalid port!");

// A dotted address as one number, field by field; a field that is no number counts 0.
quint32 Number(const QString& address) {
    quint32 n = 0;
    for (const QString& f : address.split(u'.'))
        n = (n << 8) + f.toUInt();
    return n;
}

// Formats one port pair for the list's protocol cell: both 0 gives "Any", and a single 0 gives
// "Any" on that side, e.g. "80" and "0" give "80/Any".
QString Ports(const QString& start, const QString& end) {
    if (start == u"0" && end == u"0") return QStringLiteral("Any");
    auto any = [](const QString& p) { return p == u"0" ? QStringLiteral("Any") : p; };
    return any(start) + u'/' + any(end);
}

// A table row holds a rule exactly when its name is non-empty. Empty rows are the free slots that
// new rules go into, and the visible list hides them.
bool Listed(const HvTableRow& row) { return !row[dot11QosRulesName].isEmpty(); }
}  // namespace

TFM_QosSetting::TFM_QosSetting(QWidget* parent)
    : HvPage(parent, "FM_QosSetting", QStringLiteral("Advanced \\ Qos Setting")),
      ui_(std::make_unique<Ui::FM_QosSetting>()) {
    ui_->setupUi(this);
    UseFormStatusBar(ui_->StatusBar);
    OnClick(ui_->Btn_Add, &TFM_QosSetting::Btn_AddClick);
    OnClick(ui_->Btn_Clear, &TFM_QosSetting::Btn_ClearClick);
    OnClick(ui_->Btn_Del, &TFM_QosSetting::Btn_DelClick);
    OnClick(ui_->Btn_Apply, &TFM_QosSetting::Btn_ApplyClick);
    // The two combos react only to activated, which Qt emits for a user's choice. Values set by
    // reads or SelectIn therefore do not run the rules, and the code calls QosSwitchRule and
    // ProtocolRule itself after those.
    connect(ui_->CB_EnableQos, &QComboBox::activated, this, [this] { QosSwitchRule(); });
    connect(ui_->CB_Protocol, &QComboBox::activated, this, [this] { ProtocolRule(); });
    connect(ui_->LV_QosRulesUser, &QTreeWidget::itemSelectionChanged, this,
            [this] { Guard([this] { LV_QosRulesUserClick(); }); });
    QTreeWidget* list = ui_->LV_QosRulesUser;
    list->setRootIsDecorated(false);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    Guard([this] { FormCreate(); });
}

TFM_QosSetting::~TFM_QosSetting() = default;

// The state variables that Btn_ApplyClick builds at run time are not in these four tables.
std::vector<const HvSNMPVarDef*> TFM_QosSetting::VarTables() {
    return {kQosVars, kClassifierVars, kDeleteVars, kRuleVars};
}

void TFM_QosSetting::FormCreate() {
    Ui::FM_QosSetting& ui = *ui_;
    // Initial lets FollowMode enable Delete before any rule is chosen.
    mode_ = Mode::Initial;
    // The switch and classifier reads go through reads, which decides whether the opening counts
    // as silent. The delete request is bound but never read.
    HvOpeningReads reads;
    qos_ = NewRequest(kQosVars, SVT_SV, true);
    qos_->BindComboBox(dot11QosStatus, ui.CB_EnableQos);
    qos_->SetStatusControl(StatusBar);
    reads.Get(*qos_);
    classifiers_ = NewRequest(kClassifierVars, SVT_SV, true);
    classifiers_->BindControl(dot11QosHttp, ui.CheckBox_Http);
    classifiers_->BindControl(dot11QosAutomatic, ui.CheckBox_Automatic);
    classifiers_->SetStatusControl(StatusBar);
    reads.Get(*classifiers_);
    delete_ = NewRequest(kDeleteVars, SVT_SV, true);
    delete_->BindFormat(dot11QosRulesDelete, QStringLiteral("%s"), ui.Ed_QosRuleDel);
    delete_->SetStatusControl(StatusBar);

    // The rule table is read into the hidden LV_QosRules, and each rule edit is bound to one of
    // its columns.
    rules_ = NewRequest(kRuleVars, MVT_UMV, false);
    rules_->Request.Timeout = 10000;
    rules_->BindListView(ui.LV_QosRules, false);
    const QString s = QStringLiteral("%s");
    rules_->BindControl(dot11QosRulesIndex, ui.LB_Index);
    rules_->BindComboBox(dot11QosRulesState, ui.CB_QosRulesState);
    rules_->BindFormat(dot11QosRulesName, s, ui.Ed_QosName);
    rules_->BindComboBox(dot11QosRulespriority, ui.CB_Priority);
    rules_->BindFormat(dot11QosRulesProtocol, s, ui.Ed_ProtocolName);
    rules_->BindComboBox(dot11QosRulesProtocolType, ui.CB_Protocol);
    rules_->BindFormat(dot11QosRulesHostOneIpStart, s, ui.Ed_IpFrom1);
    rules_->BindFormat(dot11QosRulesHostOneIpEnd, s, ui.Ed_IpTo1);
    rules_->BindFormat(dot11QosRulesHostOneIpRange, s, ui.Ed_HostOneIpRange);
    rules_->BindFormat(dot11QosRulesHostOnePortStart, s, ui.Ed_PortFrom1);
    rules_->BindFormat(dot11QosRulesHostOnePortEnd, s, ui.Ed_PortTo1);
    rules_->BindFormat(dot11QosRulesHostOnePortRange, s, ui.Ed_HostOnePortRange);
    rules_->BindFormat(dot11QosRulesHostTwoIpStart, s, ui.Ed_IpFrom2);
    rules_->BindFormat(dot11QosRulesHostTwoIpEnd, s, ui.Ed_IpTo2);
    rules_->BindFormat(dot11QosRulesHostTwoIpRange, s, ui.Ed_HostTowIpRange);
    rules_->BindFormat(dot11QosRulesHostTwoPortStart, s, ui.Ed_PortFrom2);
    rules_->BindFormat(dot11QosRulesHostTwoPortEnd, s, ui.Ed_PortTo2);
    rules_->BindFormat(dot11QosRulesHostTwoPortRange, s, ui.Ed_HostTowPortRange);
    rules_->SetStatusControl(StatusBar);
    rules_->Texts.GetOk = QStringLiteral("Get OK!");
    // The visible list shows only rows that hold a rule: name, priority, both address ranges, then
    // the protocol with its two port pairs. For example, TCP with 80–90 and 0–0 gives "TCP 80/90
    // Any".
    list_ = std::make_unique<HvVisibleList>(ui.LV_QosRulesUser, *rules_, [](const HvTableRow& row, QStringList& cells) {
        if (!Listed(row)) return false;
        cells << row[dot11QosRulesName] << row[dot11QosRulespriority]
              << row[dot11QosRulesHostOneIpStart] + u'~' + row[dot11QosRulesHostOneIpEnd]
              << row[dot11QosRulesHostTwoIpStart] + u'~' + row[dot11QosRulesHostTwoIpEnd]
              << row[dot11QosRulesProtocolType] + u' ' +
                     Ports(row[dot11QosRulesHostOnePortStart], row[dot11QosRulesHostOnePortEnd]) + u' ' +
                     Ports(row[dot11QosRulesHostTwoPortStart], row[dot11QosRulesHostTwoPortEnd]);
        return true;
    });
    // Each visible rule gets a check box, ticked when its state reads Enable. Btn_ApplyClick
    // writes the ticks back as the rules' states.
    list_->Decorate = [](const HvTableRow& row, QTreeWidgetItem& item) {
        item.setFlags(item.flags() | Qt::ItemIsUserCheckable);
        item.setCheckState(0, row[dot11QosRulesState] == kEnable ? Qt::Checked : Qt::Unchecked);
    };
    editor_ = new HvTableEditor(this, *rules_, *list_);
    // The outcomes of Write and Refresh come back through these callbacks to RulesWritten and
    // RulesRead, each run under Guard.
    editor_->OnWritten = [this](const HvSNMPError& e) { Guard([this, e] { RulesWritten(e); }); };
    editor_->OnRefreshed = [this](const HvSNMPError& e) { Guard([this, e] { RulesRead(e); }); };
    // When the opening reads found the device silent, the table is not read. The page is enabled
    // for saving and the outcome is reported at once.
    if (reads.Silent()) {
        EnableSaving();
        reads.Report(StatusBar);
        return;
    }
    // Otherwise RulesRead finishes the opening once the table has arrived: it chooses the mode and
    // applies the switch rules.
    editor_->Refresh();
}

// Only rows holding a rule are visible, so this counts the rules. It is compared with kMaxRules to
// choose between Add and Full.
int TFM_QosSetting::ListedRules() const { return ui_->LV_QosRulesUser->topLevelItemCount(); }

// Re-enables the page after a save or a failure. The rule list stays usable only while the QoS
// combo shows Enable.
void TFM_QosSetting::EnableSaving() {
    setEnabled(true);
    ui_->Btn_Apply->setEnabled(true);
    ui_->LV_QosRulesUser->setEnabled(ui_->CB_EnableQos->currentText() == kEnable);
}

// Add stays off only when the table is full. Delete needs a chosen rule (Edit) or the opening
// state.
void TFM_QosSetting::FollowMode() {
    Ui::FM_QosSetting& ui = *ui_;
    ui.Btn_Add->setEnabled(mode_ != Mode::Full);
    ui.Btn_Clear->setEnabled(true);
    ui.Btn_Apply->setEnabled(true);
    ui.Btn_Del->setEnabled(mode_ == Mode::Edit || mode_ == Mode::Initial);
}

void TFM_QosSetting::QosSwitchRule() {
    Ui::FM_QosSetting& ui = *ui_;
    // When QoS is off, every rule and classifier control is disabled together with the Add, Clear
    // and Delete buttons.
    const bool on = ui.CB_EnableQos->currentText() == kEnable;
    for (QWidget* w : std::initializer_list<QWidget*>{
             ui.CheckBox_Http, ui.CheckBox_Automatic, ui.Ed_QosName, ui.CB_Priority, ui.CB_Protocol, ui.Ed_IpFrom1,
             ui.Ed_IpTo1, ui.Ed_IpFrom2, ui.Ed_IpTo2, ui.Ed_PortFrom1, ui.Ed_PortTo1, ui.Ed_PortFrom2, ui.Ed_PortTo2,
             ui.LV_QosRulesUser, ui.Btn_Add, ui.Btn_Clear, ui.Btn_Del})
        w->setEnabled(on);
    // Ed_ProtocolName is always disabled here. ProtocolRule below enables it again only for
    // "Other" with QoS on.
    ui.Ed_ProtocolName->setEnabled(false);
    // FollowMode is skipped while QoS is off, since it would turn the Add, Clear, Delete and Apply
    // buttons back on.
    if (on) FollowMode();
    ProtocolRule();
}

void TFM_QosSetting::ProtocolRule() {
    Ui::FM_QosSetting& ui = *ui_;
    const bool on = ui.CB_EnableQos->currentText() == kEnable;
    const QString type = ui.CB_Protocol->currentText();
    // TCP 6, UDP 17 and ICMP 1 are the IP protocol numbers. "Other" matches no entry, so the edit
    // keeps whatever the user or the read put there.
    static const std::pair<const char*, const char*> kNumbers[] = {
        {"Any", "256"}, {"TCP", "6"}, {"UDP", "17"}, {"Both", "257"}, {"ICMP", "1"}};
    for (const auto& [name, number] : kNumbers)
        if (type == QLatin1String(name)) ui.Ed_ProtocolName->setText(QString::fromLatin1(number));
    ui.Ed_ProtocolName->setEnabled(on && type == u"Other");
    // Ports apply only to TCP, UDP and Both. For any other type, Add leaves all six port items out
    // of the write.
    const bool ports = on && (type == u"TCP" || type == u"UDP" || type == u"Both");
    for (QLineEdit* e : {ui.Ed_PortFrom1, ui.Ed_PortTo1, ui.Ed_PortFrom2, ui.Ed_PortTo2})
        e->setEnabled(ports);
}

// Selects the first table row that holds no rule. False when there is none.
bool TFM_QosSetting::SelectFreeRow() {
    // Rows are scanned in table order, so the lowest free slot is used. The selected hidden row is
    // the one that Add writes into.
    QTreeWidget* hidden = ui_->LV_QosRules;
    QTreeWidgetItem* free = nullptr;
    for (int i = 0; i < hidden->topLevelItemCount() && !free; ++i)
        if (!Listed(HvTableRow(*rules_, *hidden->topLevelItem(i)))) free = hidden->topLevelItem(i);
    HvVisibleList::SelectAlone(hidden, free);
    return free != nullptr;
}

void TFM_QosSetting::OpenProgress() {
    // Kept in progress_ so that RulesWritten and Btn_ApplyClick can close the dialog by resetting
    // the pointer.
    progress_ = TFM_Waiting::ShowProgress(this, QStringLiteral("Please wait..."),
                                          QStringLiteral("The settings are saving and taking effect."));
}

void TFM_QosSetting::Btn_ClearClick() {
    Ui::FM_QosSetting& ui = *ui_;
    for (QLineEdit* e : {ui.Ed_QosName, ui.Ed_IpFrom1, ui.Ed_IpTo1, ui.Ed_PortFrom1, ui.Ed_PortTo1, ui.Ed_IpFrom2,
                         ui.Ed_IpTo2, ui.Ed_PortFrom2, ui.Ed_PortTo2})
        e->clear();
    // Resets the combos to Any and Background(BK). ProtocolRule then refills the protocol number
    // and the port edit states to match.
    kProtocol.SelectIn(*ui.CB_Protocol, "Any");
    kPriority.SelectIn(*ui.CB_Priority, "Background(BK)");
    // Add follows the mode, not the cleared form, so it stays off while the table is full.
    ui.Btn_Add->setEnabled(mode_ != Mode::Full);
    ProtocolRule();
}

void TFM_QosSetting::LV_QosRulesUserClick() {
    Ui::FM_QosSetting& ui = *ui_;
    // A visible selection maps to its hidden table row. Selecting that row alone makes it the
    // target of Add and puts its index into the delete edit.
    if (QTreeWidgetItem* row = list_->SelectedHiddenRow()) {
        HvVisibleList::SelectAlone(ui.LV_QosRules, row);
        ui.Ed_QosRuleDel->setText(HvTableRow(*rules_, *row)[dot11QosRulesIndex]);
        mode_ = Mode::Edit;
    } else {
        // With no visible selection the form returns to adding. For example, 63 listed rules give
        // Add with a free row selected, and 64 give Full.
        mode_ = ListedRules() < kMaxRules ? Mode::Add : Mode::Full;
        SelectFreeRow();
    }
    for (QLineEdit* e : {ui.Ed_IpFrom1, ui.Ed_IpTo1, ui.Ed_IpFrom2, ui.Ed_IpTo2})
        if (e->text() == u"0.0.0.0") e->clear();
    for (QLineEdit* e : {ui.Ed_PortFrom1, ui.Ed_PortTo1, ui.Ed_PortFrom2, ui.Ed_PortTo2})
        if (e->text() == u"0") e->clear();
    ProtocolRule();
    FollowMode();
}

// A plain add writes every item except those that Add itself leaves out.
void TFM_QosSetting::Btn_AddClick() { Add({}); }

// Writes the rule of the edits into the selected table row; `excluded` are items left out.
// False when nothing was written.
bool TFM_QosSetting::Add(std::set<int> excluded) {
    Ui::FM_QosSetting& ui = *ui_;
    // The texts are captured once before the checks run. Some of the checks also write the
    // computed range edits.
    const QString name = ui.Ed_QosName->text();
    const QString from1 = ui.Ed_IpFrom1->text(), to1 = ui.Ed_IpTo1->text();
    const QString from2 = ui.Ed_IpFrom2->text(), to2 = ui.Ed_IpTo2->text();
    const QString type = ui.CB_Protocol->currentText();
    const bool ports = type == u"TCP" || type == u"UDP" || type == u"Both";
    // Counts of IP addresses and ports.
    auto count = [](quint32 from, quint32 to) { return QString::number(qint64(to) - qint64(from) + 1); };
    // count works in 64 bits, so the full address span, 0 to 4294967295, gives 4294967296 without
    // wrapping. hostPorts builds the three port checks of one host. An empty start or end is
    // allowed and drops that item and the host's range item (startItem + 2, e.g. 9 + 2 = 11) from
    // the write. A filled port must be 1 to 65535. When both are filled, end must not be below
    // start, and the range edit gets end − start + 1, e.g. 80 to 90 gives 11.
    auto hostPorts = [&](QLineEdit* start, QLineEdit* end, QLineEdit* range, int startItem) {
        // The inner lambda refers to excluded and count by reference. It is called right away
        // below, while Add's locals are still alive.
        return [&, start, end, range, startItem](HvSaveChecks& checks) -> HvSaveChecks& {
            auto port = [](QLineEdit* e) { return e->text().toInt(); };
            return checks
                .Require(
                    [&] {
                        if (!start->text().isEmpty()) return port(start) >= 1 && port(start) <= 65535;
                        excluded.insert({startItem, startItem + 2});
                        return true;
                    },
                    kWarning, kInvalidPort, start)
                .Require(
                    [&] {
                        if (!end->text().isEmpty()) return port(end) >= 1 && port(end) <= 65535;
                        excluded.insert({startItem + 1, startItem + 2});
                        return true;
                    },
                    kWarning, kInvalidPort, end)
                .Require(
                    [&] {
                        if (start->text().isEmpty() || end->text().isEmpty()) return true;
                        if (port(end) < port(start)) return false;
                        range->setText(count(quint32(port(start)), quint32(port(end))));
                        return true;
                    },
                    kWarning, QStringLiteral("Invalid Port Range!"), end);
        };
    };
    using C = HvSaveChecks;
    HvSaveChecks checks(this);
    checks.Require(!name.isEmpty(), kWarning, QStringLiteral("The Name field can not be blank."), ui.Ed_QosName)
        .Require(HvInputChecks::IsAsciiText(name), kWarning,
                 QStringLiteral("There are some invalid characters in the Name field.Please check it."), ui.Ed_QosName)
        .Require(!from1.isEmpty() && from1 != u"0.0.0.0", kWarning, kInvalidIp, ui.Ed_IpFrom1)
        .Require(!to1.isEmpty() && to1 != u"0.0.0.0", kWarning, kInvalidIp, ui.Ed_IpTo1)
        .Require([&] { return HvInputChecks::IsValidHostIp(from1); }, kWarning, kInvalidIp, ui.Ed_IpFrom1,
                 C::EmptyAndFocusEdit)
        .Require([&] { return HvInputChecks::IsValidHostIp(to1); }, kWarning, kInvalidIp, ui.Ed_IpTo1,
                 C::EmptyAndFocusEdit)
        .Require(
            [&] {
                if (Number(to1) < Number(from1)) return false;
                ui.Ed_HostOneIpRange->setText(count(Number(from1), Number(to1)));
                return true;
            },
            kWarning, kInvalidIpRange, ui.Ed_IpTo1);
    // Without a port protocol, all six port items are excluded, so none of them is written.
    if (ports) {
        hostPorts(ui.Ed_PortFrom1, ui.Ed_PortTo1, ui.Ed_HostOnePortRange, dot11QosRulesHostOnePortStart)(checks);
        hostPorts(ui.Ed_PortFrom2, ui.Ed_PortTo2, ui.Ed_HostTowPortRange, dot11QosRulesHostTwoPortStart)(checks);
    } else {
        excluded.insert({dot11QosRulesHostOnePortStart, dot11QosRulesHostOnePortEnd, dot11QosRulesHostOnePortRange,
                         dot11QosRulesHostTwoPortStart, dot11QosRulesHostTwoPortEnd, dot11QosRulesHostTwoPortRange});
    }
    // The second host is optional. An empty start or end drops that item and the range item from
    // the write, a filled one must be a valid host address, and the range is counted only when
    // both are filled.
    checks
        .Require(
            [&] {
                if (!from2.isEmpty()) return HvInputChecks::IsValidHostIp(from2);
                excluded.insert({dot11QosRulesHostTwoIpStart, dot11QosRulesHostTwoIpRange});
                return true;
            },
            kWarning, kInvalidIp, ui.Ed_IpFrom2, C::EmptyAndFocusEdit)
        .Require(
            [&] {
                if (!to2.isEmpty()) return HvInputChecks::IsValidHostIp(to2);
                excluded.insert({dot11QosRulesHostTwoIpEnd, dot11QosRulesHostTwoIpRange});
                return true;
            },
            kWarning, kInvalidIp, ui.Ed_IpTo2, C::EmptyAndFocusEdit)
        .Require(
            [&] {
                if (from2.isEmpty() || to2.isEmpty()) return true;
                if (Number(to2) < Number(from2)) return false;
                ui.Ed_HostTowIpRange->setText(count(Number(from2), Number(to2)));
                return true;
            },
            kWarning, kInvalidIpRange, ui.Ed_IpTo2);
    // A failed check has already shown its warning. The page is re-enabled and nothing is written.
    if (!checks) {
        EnableSaving();
        return false;
    }
    // "Other" accepts any text. A non-number, or a number outside 0 to 255, is written only after
    // the user confirms.
    if (type == u"Other") {
        bool numeric = false;
        const int protocol = ui.Ed_ProtocolName->text().toInt(&numeric);
        if ((!numeric || protocol < 0 || protocol > 255) &&
            !HvDialogs::Confirm(this, kWarning,
                                QStringLiteral("The protocol number \"%1\" is no IP protocol number (0 to 255): the "
                                               "rule would match no traffic.\nSave anyway?")
                                    .arg(ui.Ed_ProtocolName->text()))) {
            EnableSaving();
            return false;
        }
    }
    // A new rule goes into a free row only; without one the table is full.
    QTreeWidgetItem* row = ui.LV_QosRules->selectedItems().value(0);
    // An edit writes over the selected rule, while a new rule needs the selected row to be free.
    // No selection, a full table or a taken row reports the table as full and rereads it.
    if (!row || mode_ == Mode::Full || (mode_ != Mode::Edit && Listed(HvTableRow(*rules_, *row)))) {
        HvDialogs::Message(this, editor_->FullTitle, editor_->FullText);
        EnableSaving();
        editor_->Refresh();
        return false;
    }
    // The rule is written with state Enable. The Apply path leaves the state item out, because it
    // has just written every state.
    kSwitch.SelectIn(*ui.CB_QosRulesState, "Enable");
    OpenProgress();
    // Excluded items are marked invalid for this write only. The loop after Write restores
    // readwrite from State to HostTwoPortRange and leaves Index notaccess, so the next write
    // starts from the full list.
    HvSNMPVarList& vars = rules_->Request.VarList;
    for (int item : excluded)
        vars.Item(item).Access = invalid;
    editor_->Write();
    for (int item = dot11QosRulesState; item <= dot11QosRulesHostTwoPortRange; ++item)
        vars.Item(item).Access = readwrite;
    StatusBar->SetSimpleText(QStringLiteral("Adding QOS!"));
    return true;
}

void TFM_QosSetting::RulesWritten(const HvSNMPError& outcome) {
    // The progress dialog is always closed, and success needs nothing more here.
    progress_.reset();
    if (outcome.Code == 0) return;
    EnableSaving();
    const auto& full = editor_->FullCodes;
    // A failure re-enables saving. A code that editor_ counts as table-full also rereads the
    // table, so the free rows are current.
    if (std::find(full.begin(), full.end(), outcome.Code) != full.end()) editor_->Refresh();
}

void TFM_QosSetting::RulesRead(const HvSNMPError& outcome) {
    if (outcome.Code == 0) {
        // The free row is searched only when fewer than kMaxRules rules are listed. Because &&
        // short-circuits, a full list leaves the hidden selection as it is.
        mode_ = ListedRules() < kMaxRules && SelectFreeRow() ? Mode::Add : Mode::Full;
        // The form is cleared first, then the QoS switch is applied, which sets the buttons for
        // the new mode through FollowMode.
        Btn_ClearClick();
        QosSwitchRule();
        // afterRead_ carries "Delete OK!" from Btn_DelClick to this point. It is cleared after
        // every read, successful or not.
        if (!afterRead_.isEmpty()) StatusBar->SetSimpleText(afterRead_);
    }
    afterRead_.clear();
    EnableSaving();
}

void TFM_QosSetting::Btn_DelClick() {
    Ui::FM_QosSetting& ui = *ui_;
    // Apply and the list are disabled while the delete runs. Every path that does not reread the
    // table re-enables them through EnableSaving.
    ui.Btn_Apply->setEnabled(false);
    ui.LV_QosRulesUser->setEnabled(false);
    if (const QTreeWidgetItem* row = list_->SelectedHiddenRow()) {
        const QString name = HvTableRow(*rules_, *row)[dot11QosRulesName];
        if (HvDialogs::Confirm(this, kWarning,
                               QStringLiteral("Are you sure you want to delete ") + name + QStringLiteral("?"))) {
            // delete_ writes the text of Ed_QosRuleDel, the index that LV_QosRulesUserClick put
            // there. Success rereads the table, and RulesRead then re-enables the page.
            if (delete_->Set()) {
                afterRead_ = QStringLiteral("Delete OK!");
                editor_->Refresh();
                return;
            }
            StatusBar->SetSimpleText(QStringLiteral("Delete Fail!"));
        }
    }
    EnableSaving();
}

void TFM_QosSetting::Btn_ApplyClick() {
    Ui::FM_QosSetting& ui = *ui_;
    setEnabled(false);
    ui.Btn_Apply->setEnabled(false);
    // The rules as listed, each with its device row and its check box.
    std::vector<std::pair<QString, bool>> rules;
    // Pairs each visible rule with its hidden row's index and with its check box. HiddenRowOf maps
    // the visible item to that row.
    for (int i = 0; i < ui.LV_QosRulesUser->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = ui.LV_QosRulesUser->topLevelItem(i);
        const QTreeWidgetItem* row = ui.LV_QosRules->topLevelItem(HvVisibleList::HiddenRowOf(item));
        if (row) rules.emplace_back(HvTableRow(*rules_, *row)[dot11QosRulesIndex], item->checkState(0) == Qt::Checked);
    }
    // The warning appears when no classifier box and no rule is ticked. It only informs, and the
    // save continues.
    const bool ticked = ui.CheckBox_Http->isChecked() || ui.CheckBox_Automatic->isChecked() ||
                        std::any_of(rules.begin(), rules.end(), [](const auto& r) { return r.second; });
    if (!ticked)
        HvDialogs::Message(
            this, kWarning,
            QStringLiteral("All traffic will be treated as priority of 'Best Effort'\nbecause of priority "
                           "classifier specified and empty rule table."));
    // With QoS not enabled, only the switch is written. Rule states and classifiers are left as
    // they are.
    if (ui.CB_EnableQos->currentText() != kEnable) {
        qos_->Set();
        EnableSaving();
        return;
    }
    // One state variable per listed rule, at the rule's own row.
    states_.reset();
    // Each save rebuilds the state request with one variable per listed rule. Its OID is the state
    // column followed by the rule's index, e.g. index 5 ends the OID in ".5", and it is named
    // dot11QosRulesState1, 2 and so on by list position.
    stateBoxes_.clear();
    std::vector<std::string> oids, names;
    for (std::size_t n = 0; n < rules.size(); ++n) {
        oids.push_back(kStateColumn + rules[n].first.toStdString());
        names.push_back("dot11QosRulesState" + std::to_string(n + 1));
    }
    // defs takes c_str pointers only after oids and names are fully built, so no later push_back
    // can move the strings under them. The empty entry ends the table.
    std::vector<HvSNMPVarDef> defs;
    for (std::size_t n = 0; n < rules.size(); ++n)
        defs.push_back({oids[n].c_str(), names[n].c_str(), integer, readwrite, &kSwitch});
    defs.push_back({});
    bool written = true;
    if (!rules.empty()) {
        // Each variable is bound to a hidden combo box made here. Its option text is what gets set
        // and written.
        states_ = NewRequest(defs.data(), MVT_SV, true);
        states_->SetStatusControl(StatusBar);
        for (std::size_t n = 0; n < rules.size(); ++n) {
            stateBoxes_.push_back(std::make_unique<QComboBox>(this));
            stateBoxes_.back()->hide();
            states_->BindComboBox(int(n), stateBoxes_.back().get());
        }
        // The progress dialog opens just before the states are set. Without rules it is opened
        // directly below.
        states_->OnBeforeSet = [this] { OpenProgress(); };
        // The current states are read first, and a failed read stops the save. The boxes are then
        // set from the ticks and written.
        if (!states_->Get()) {
            EnableSaving();
            return;
        }
        for (std::size_t n = 0; n < rules.size(); ++n)
            kSwitch.SelectIn(*stateBoxes_[n], rules[n].second ? "Enable" : "Disable");
        written = states_->Set();
    } else {
        OpenProgress();
    }
    // The switch and the classifiers are written only after the states succeed, and && stops at
    // the first failure.
    written = written && qos_->Set() && classifiers_->Set();
    progress_.reset();
    if (!written) {
        EnableSaving();
        return;
    }
    // In Edit mode the edited rule is written as well. Otherwise the table is reread.
    if (mode_ == Mode::Edit) {
        // The rule's state has just been written with the others.
        Add({dot11QosRulesState});
        return;
    }
    editor_->Refresh();
}
