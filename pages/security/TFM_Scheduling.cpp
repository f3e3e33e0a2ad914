// SPDX-License-Identifier: GPL-3.0-or-later
#include "TFM_Scheduling.h"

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
#include "ScheduleWeekGrid.h"
#include "ui_TFM_Scheduling.h"

#include <algorithm>
#include <array>

namespace {
using namespace HvSyntax;
using namespace HvAccess;

// FormCreate compares the CB_APMode text with "Wireless Client" to lock the schedule switch.
const HvOptionPair kApModePairs[] = {
    {1, "Access Point"}, {2, "WDS with AP"}, {3, "WDS"}, {4, "Wireless Client"}, {0, nullptr}};
const HvOptionList kApMode(kApModePairs);
// Choices of CBox_ScheduleStatus; Scheduling() treats index 1 as on.
const HvOptionPair kSwitchPairs[] = {{0, "Disable"}, {1, "Enable"}, {0, nullptr}};
const HvOptionList kSwitch(kSwitchPairs);
// Lower-case texts; the rows of the rules table are compared with kEnable and kDisable, which use
// the same words.
const HvOptionPair kOnOffPairs[] = {{0, "disable"}, {1, "enable"}, {0, nullptr}};
const HvOptionList kOnOff(kOnOffPairs);
// Names of SSID slots 0 to 3, shown in the list's SSID column and in the week grid's lane labels.
const HvOptionPair kSsidIndexPairs[] = {{0, "Primary SSID"}, {1, "SSID1"}, {2, "SSID2"}, {3, "SSID3"}, {0, nullptr}};
const HvOptionList kSsidIndex(kSsidIndexPairs);
// Text of the action column; writing a rule row with "del" removes a rule and with "add" creates
// one.
const HvOptionPair kActionPairs[] = {{0, "del"}, {1, "add"}, {0, nullptr}};
const HvOptionList kAction(kActionPairs);
const HvOptionPair kWirelessPairs[] = {{0, "off"}, {1, "on"}, {0, nullptr}};
const HvOptionList kWireless(kWirelessPairs);

// clang-format off
const HvSNMPVarDef kModeVars[] = {
    {"1.3.6.1.4.1.171.10.37.35.2.1.3.3.1.1.1.28.1", "dot11ApMode", integer, readwrite, &kApMode},
    {},
};
enum ModeItem { dot11ApMode };
const HvSNMPVarDef kSsidVars[] = {
    {"1.3.6.1.4.1.171.10.37.35.3.3.3.1.3", "dot11MssidSsid", displaystr, readwrite},
    {},
};
enum SsidItem { dot11MssidSsid };
const HvSNMPVarDef kSwitchVars[] = {
    {"1.3.6.1.4.1.171.10.37.35.3.10.1.1.1", "dot11ScheduleStatus", integer, readwrite, &kSwitch},
    {},
};
enum SwitchItem { dot11ScheduleStatus };
// The position of each item in this table is its column number in the RuleWrite column strings: 0
// name, 1 days, 2 all day, 3 start, 4 end, 5 SSID index, 6 node status, 7 action, 8 overnight; the
// action entry comes after node status.
const HvSNMPVarDef kRuleVars[] = {
    {"1.3.6.1.4.1.171.10.37.35.3.10.1.2.1", "dot11ScheduleRuleName", displaystr, readwrite},
    {"1.3.6.1.4.1.171.10.37.35.3.10.1.2.2", "dot11ScheduleDaysSelect", integer, readwrite},
    {"1.3.6.1.4.1.171.10.37.35.3.10.1.2.3", "dot11ScheduleAllDaySelect", integer, readwrite, &kOnOff},
    {"1.3.6.1.4.1.171.10.37.35.3.10.1.2.4", "dot11ScheduleRuleStartTime", displaystr, readwrite},
    {"1.3.6.1.4.1.171.10.37.35.3.10.1.2.5", "dot11ScheduleRuleEndTime", displaystr, readwrite},
    {"1.3.6.1.4.1.171.10.37.35.3.10.1.2.8", "dot11ScheduleSSIDIndex", integer, readwrite, &kSsidIndex},
    {"1.3.6.1.4.1.171.10.37.35.3.10.1.2.9", "dot11ScheduleNodeStatus", integer, readwrite},
    {"1.3.6.1.4.1.171.10.37.35.3.10.1.2.7", "dot11ScheduleAction", integer, readwrite, &kAction},
    {"1.3.6.1.4.1.171.10.37.35.3.10.1.2.10", "dot11Over", integer, readwrite, &kOnOff},
    {},
};
// Must keep the order of kRuleVars, including Action after NodeStatus.
enum RuleItem { dot11ScheduleRuleName, dot11ScheduleDaysSelect, dot11ScheduleAllDaySelect, dot11ScheduleRuleStartTime,
                dot11ScheduleRuleEndTime, dot11ScheduleSSIDIndex, dot11ScheduleNodeStatus, dot11ScheduleAction,
                dot11Over };
// The rules as the device lists them; rows with an empty name are not rules (see Listed).
const HvSNMPVarDef kListVars[] = {
    {"1.3.6.1.4.1.171.10.37.35.3.10.2.1.1.1", "dot11ScheduleListIndex", integer, notaccess},
    {"1.3.6.1.4.1.171.10.37.35.3.10.2.1.1.2", "dot11ScheduleListName", displaystr, readwrite},
    {"1.3.6.1.4.1.171.10.37.35.3.10.2.1.1.3", "dot11ScheduleListDays", displaystr, readwrite},
    {"1.3.6.1.4.1.171.10.37.35.3.10.2.1.1.4", "dot11ScheduleListTimeFrame", displaystr, readwrite},
    {"1.3.6.1.4.1.171.10.37.35.3.10.2.1.1.5", "dot11ScheduleListWirelessStatus", integer, readwrite, &kWireless},
    {"1.3.6.1.4.1.171.10.37.35.3.10.2.1.1.6", "dot11ScheduleListSSIDIndex", integer, readwrite},
    {"1.3.6.1.4.1.171.10.37.35.3.10.2.1.1.7", "dot11ScheduleListSSID", displaystr, readwrite},
    {"1.3.6.1.4.1.171.10.37.35.3.10.2.1.1.8", "dot11ScheduleListNodeStatus", integer, readwrite, &kOnOff},
    {"1.3.6.1.4.1.171.10.37.35.3.10.2.1.1.9", "dot11Overnight", integer, readwrite, &kOnOff},
    {},
};
// Must keep the order of kListVars, since these numbers index the cells of a rules row.
enum ListItem { dot11ScheduleListIndex, dot11ScheduleListName, dot11ScheduleListDays, dot11ScheduleListTimeFrame,
                dot11ScheduleListWirelessStatus, dot11ScheduleListSSIDIndex, dot11ScheduleListSSID,
                dot11ScheduleListNodeStatus, dot11Overnight };
// One enable flag per rule slot 1 to 4; Btn_ApplyClick sends the flag of each listed rule at
// position index minus one.
const HvSNMPVarDef kFlagVars[] = {
    {"1.3.6.1.4.1.171.10.37.35.3.10.2.1.1.8.1", "dot11ScheduleListNodeStatus", integer, readwrite, &kOnOff},
    {"1.3.6.1.4.1.171.10.37.35.3.10.2.1.1.8.2", "dot11ScheduleListNodeStatus", integer, readwrite, &kOnOff},
    {"1.3.6.1.4.1.171.10.37.35.3.10.2.1.1.8.3", "dot11ScheduleListNodeStatus", integer, readwrite, &kOnOff},
    {"1.3.6.1.4.1.171.10.37.35.3.10.2.1.1.8.4", "dot11ScheduleListNodeStatus", integer, readwrite, &kOnOff},
    {},
};
// Positions in kFlagVars, also used as the numbers 0 to 3 when binding the CB_NoteStatus boxes.
enum FlagItem { dot11ScheduleListNodeStatus1, dot11ScheduleListNodeStatus2, dot11ScheduleListNodeStatus3,
                dot11ScheduleListNodeStatus4 };
// clang-format on

const char* const kDayNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const QString kWarning = QStringLiteral("Warning");
// Compared with the node status and overnight cells of listed rules, and written as the all-day
// and overnight values.
const QString kEnable = QStringLiteral("enable");
const QString kDisable = QStringLiteral("disable");

// RuleWrite values are std::string, so form texts are converted with this.
std::string S(const QString& s) { return s.toStdString(); }
// Ordered Sunday to Saturday like kDayNames; box d is bit d of DayMask.
std::array<QCheckBox*, 7> DayBoxes(const Ui::FM_Scheduling& ui) {
    return {ui.CheckBox_Sun, ui.CheckBox_Mon, ui.CheckBox_Tue, ui.CheckBox_Wed,
            ui.CheckBox_Thu, ui.CheckBox_Fri, ui.CheckBox_Sat};
}
// Rows with an empty name are left out of the visible list and of the overlap check.
bool Listed(const HvTableRow& row) { return !row[dot11ScheduleListName].isEmpty(); }
// The SSID index of a listed rule, -1 when it is not a number.
int SsidOf(const HvTableRow& row) {
    bool ok = false;
    const int index = row[dot11ScheduleListSSIDIndex].toInt(&ok);
    return ok ? index : -1;
}
}  // namespace

TFM_Scheduling::TFM_Scheduling(QWidget* parent)
    : HvPage(parent, "FM_Scheduling", QStringLiteral("Advanced \\ Schedule")),
      ui_(std::make_unique<Ui::FM_Scheduling>()) {
    ui_->setupUi(this);
    UseFormStatusBar(ui_->StatusBar);
    Ui::FM_Scheduling& ui = *ui_;
    OnClick(ui.Btn_Add, &TFM_Scheduling::Btn_AddClick);
    OnClick(ui.Btn_Clear, &TFM_Scheduling::Btn_ClearClick);
    OnClick(ui.Btn_Del, &TFM_Scheduling::Btn_DelClick);
    OnClick(ui.Btn_Apply, &TFM_Scheduling::Btn_ApplyClick);
    OnClick(ui.RB_Week, &TFM_Scheduling::RB_WeekClick);
    OnClick(ui.RB_Day, &TFM_Scheduling::RB_DayClick);
    OnClick(ui.CheckBox_AllDay, &TFM_Scheduling::CheckBox_AllDayClick);
    connect(ui.CBox_ScheduleStatus, &QComboBox::activated, this,
            [this] { Guard([this] { CBox_ScheduleStatusChange(); }); });
    connect(ui.Cbox_SchIndex, &QComboBox::activated, this, [this] { Guard([this] { Cbox_SchIndexChange(); }); });
    connect(ui.User_ListView, &QTreeWidget::itemSelectionChanged, this,
            [this] { Guard([this] { User_ListViewClick(); }); });
    // The grid follows the check boxes at once, before they are saved.
    connect(ui.User_ListView, &QTreeWidget::itemChanged, this, [this] { ShowWeek(); });
    QTreeWidget* list = ui.User_ListView;
    list->setRootIsDecorated(false);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setColumnWidth(0, 100);
    list->setColumnWidth(4, 100);
    // EditMode 0 is a new rule, 1 is an edit of the selected rule (Delete enabled); the page
    // starts at 2, which is neither.
    EditMode = 2;
    RuleCount = 0;
    // The node status edit is later filled from the selected rule; Btn_DelClick turns its text
    // into 1 or 0.
    ui.Ed_ScheduleNodeStatus->setText(QStringLiteral("0"));
    Guard([this] { FormCreate(); });
    // Limits are set after FormCreate: 32 characters for the name and 2 digits for each time part.
    HvTypingLimit::Set(ui.Ed_ScheduleName, 32);
    for (QLineEdit* e : {ui.Ed_StartHour, ui.Ed_StartMinute, ui.Ed_EndHour, ui.Ed_EndMinute})
        HvTypingLimit::Set(e, 2);
}

TFM_Scheduling::~TFM_Scheduling() = default;

std::vector<const HvSNMPVarDef*> TFM_Scheduling::VarTables() {
    return {kModeVars, kSsidVars, kSwitchVars, kRuleVars, kListVars, kFlagVars};
}

void TFM_Scheduling::FormCreate() {
    Ui::FM_Scheduling& ui = *ui_;
    const QString s = QStringLiteral("%s");
    // Read once; only the Wireless Client check at the end of FormCreate uses it.
    mode_ = NewRequest(kModeVars, MVT_SV, true);
    mode_->Request.Timeout = 2000;
    mode_->BindComboBox(dot11ApMode, ui.CB_APMode);
    mode_->SetStatusControl(StatusBar);
    mode_->Get();

    // The SSID names; LV_SSID keeps them in slot order, so SsidName and Cbox_SchIndexChange find
    // slot n at row n.
    ssids_ = NewRequest(kSsidVars, MVT_UMV, true, 0);
    ssids_->BindFormat(dot11MssidSsid, s, ui.Ed_SchSsid);
    ssids_->BindListView(ui.LV_SSID);
    ssids_->SetStatusControl(StatusBar);
    ssids_->Get();
    // Read again after the rules: its line would hide theirs; a failure shows its box.
    ssids_->SetStatusControl(nullptr);

    switch_ = NewRequest(kSwitchVars, MVT_UMV, true, 0);
    switch_->Request.Timeout = 50000;
    switch_->BindComboBox(dot11ScheduleStatus, ui.CBox_ScheduleStatus);
    switch_->SetStatusControl(StatusBar);
    switch_->Get();

    // Write-only rule row, sent through editor_; it shares the name, days, node status and
    // overnight edits with rules_.
    rule_ = NewRequest(kRuleVars, SVT_SV, false);
    rule_->Request.Timeout = 50000;
    rule_->BindFormat(dot11ScheduleRuleName, s, ui.Ed_ScheduleName);
    rule_->BindFormat(dot11ScheduleDaysSelect, s, ui.Ed_day);
    rule_->BindControl(dot11ScheduleAllDaySelect, ui.CheckBox_AllDay);
    rule_->BindFormat(dot11ScheduleRuleStartTime, s, ui.Ed_StartTime);
    rule_->BindFormat(dot11ScheduleRuleEndTime, s, ui.Ed_EndTime);
    rule_->BindComboBox(dot11ScheduleSSIDIndex, ui.Cbox_SchIndex);
    rule_->BindFormat(dot11ScheduleNodeStatus, s, ui.Ed_ScheduleNodeStatus);
    rule_->BindComboBox(dot11ScheduleAction, ui.CB_ScheduleAction);
    rule_->BindControl(dot11Over, ui.chk_Over);
    rule_->SetStatusControl(StatusBar);
    rule_->Texts.SetError = QStringLiteral("Save Fail!");
    ui.Cbox_SchIndex->setCurrentIndex(0);

    // Reads the rules into the hidden Schedule_ListView, whose selected row fills the shared
    // edits.
    rules_ = NewRequest(kListVars, MVT_UMV, false);
    rules_->Request.Timeout = 50000;
    rules_->BindListView(ui.Schedule_ListView);
    rules_->BindControl(dot11ScheduleListIndex, ui.LB_Index);
    rules_->BindFormat(dot11ScheduleListName, s, ui.Ed_ScheduleName);
    rules_->BindFormat(dot11ScheduleListDays, s, ui.Ed_day);
    rules_->BindFormat(dot11ScheduleListSSID, s, ui.Ed_SchSsid);
    rules_->BindFormat(dot11ScheduleListNodeStatus, s, ui.Ed_ScheduleNodeStatus);
    rules_->BindControl(dot11Overnight, ui.chk_Over);
    rules_->SetStatusControl(StatusBar);
    rules_->Texts.GetOk = QStringLiteral("Get OK!");
    rules_->Texts.GetError = QStringLiteral("Get Fail!");
    // Builds User_ListView from the listed rules: name, slot name (the raw index when it lies
    // outside 0 to 3), SSID name, days, time frame and wireless status; for example "22:00-06:00"
    // with overnight enabled becomes "22:00-06:00+".
    visible_ =
        std::make_unique<HvVisibleList>(ui.User_ListView, *rules_, [this](const HvTableRow& row, QStringList& cells) {
            if (!Listed(row)) return false;
            const int ssid = SsidOf(row);
            const QString frame =
                row[dot11ScheduleListTimeFrame] + (row[dot11Overnight] == kEnable ? QStringLiteral("+") : QString());
            cells << row[dot11ScheduleListName]
                  << (ssid >= 0 && ssid <= 3 ? QString::fromStdString(kSsidIndex.TextOf(std::to_string(ssid)))
                                             : row[dot11ScheduleListSSIDIndex])
                  << SsidName(row) << row[dot11ScheduleListDays] << frame << row[dot11ScheduleListWirelessStatus];
            return true;
        });
    // The check box in column 0 shows whether the rule is enabled; ShowWeek and Btn_ApplyClick
    // read it back.
    visible_->Decorate = [](const HvTableRow& row, QTreeWidgetItem& item) {
        item.setFlags(item.flags() | Qt::ItemIsUserCheckable);
        item.setCheckState(0, row[dot11ScheduleListNodeStatus] == kEnable ? Qt::Checked : Qt::Unchecked);
    };
    // The editor writes rows through rule_ and reads the table back into the visible list.
    editor_ = new HvTableEditor(this, *rule_, *visible_);
    // An Add may take several writes; the page reads the table after the last one.
    editor_->RefreshAfterWrite = false;
    // Each finished write goes to RuleWritten, which sends the next write of the chain.
    editor_->OnWritten = [this](const HvSNMPError& e) { Guard([this, e] { RuleWritten(e); }); };
    editor_->OnRefreshed = [this](const HvSNMPError& e) { Guard([this, e] { RulesRead(e); }); };
    // The first read of the rules; RulesRead handles its result.
    editor_->Refresh();

    flags_ = NewRequest(kFlagVars, MVT_SV, true);
    QComboBox* const flagBoxes[] = {ui.CB_NoteStatus1, ui.CB_NoteStatus2, ui.CB_NoteStatus3, ui.CB_NoteStatus4};
    // Binding number i is FlagItem i, so box i carries the flag of rule slot i + 1.
    for (int i = 0; i < 4; ++i)
        flags_->BindComboBox(i, flagBoxes[i]);
    flags_->SetStatusControl(StatusBar);

    for (QLineEdit* e : {ui.Ed_ScheduleName, ui.Ed_StartHour, ui.Ed_StartMinute, ui.Ed_EndHour, ui.Ed_EndMinute})
        e->clear();
    ui.Ed_SchSsid->setEnabled(false);
    // Applies the switch state to the form, then shows the SSID of slot 0 in the SSID list.
    CBox_ScheduleStatusChange();
    Cbox_SchIndexChange();
    ui.Cbox_SchIndex->setCurrentIndex(0);
    Cbox_SchIndexChange();
    // In Wireless Client mode the switch cannot be changed; the form is brought in line with
    // whatever value was read.
    if (ui.CB_APMode->currentText() == u"Wireless Client") {
        ui.CBox_ScheduleStatus->setEnabled(false);
        CBox_ScheduleStatusChange();
    }
}

// Index 1 is "Enable" in kSwitch.
bool TFM_Scheduling::Scheduling() const { return ui_->CBox_ScheduleStatus->currentIndex() == 1; }

void TFM_Scheduling::SetButtonState(int mode) {
    Ui::FM_Scheduling& ui = *ui_;
    EditMode = mode;
    ui.Btn_Add->setEnabled(true);
    ui.Btn_Clear->setEnabled(true);
    ui.Btn_Apply->setEnabled(true);
    // Delete is offered only while a listed rule is selected (mode 1).
    ui.Btn_Del->setEnabled(mode == 1);
    // With the switch at index 0 the rule buttons are disabled, but Apply stays enabled so that
    // the switch itself can be saved.
    if (ui.CBox_ScheduleStatus->currentIndex() == 0) {
        for (QPushButton* b : {ui.Btn_Add, ui.Btn_Clear, ui.Btn_Del})
            b->setEnabled(false);
        ui.Btn_Apply->setEnabled(true);
    }
}

void TFM_Scheduling::CBox_ScheduleStatusChange() {
    Ui::FM_Scheduling& ui = *ui_;
    const bool on = Scheduling();
    // The whole rule editor follows the switch; Ed_SchSsid is always read-only.
    for (QWidget* w : std::initializer_list<QWidget*>{
             ui.Cbox_SchIndex, ui.Ed_ScheduleName, ui.RB_Week,      ui.RB_Day,         ui.CheckBox_Sun,
             ui.CheckBox_Mon,  ui.CheckBox_Tue,    ui.CheckBox_Wed, ui.CheckBox_Thu,   ui.CheckBox_Fri,
             ui.CheckBox_Sat,  ui.CheckBox_AllDay, ui.Ed_StartHour, ui.Ed_StartMinute, ui.Ed_EndHour,
             ui.Ed_EndMinute,  ui.Btn_Add,         ui.Btn_Clear,    ui.Btn_Del,        ui.User_ListView,
             ui.chk_Over})
        w->setEnabled(on);
    ui.Ed_SchSsid->setEnabled(false);
    // Turning scheduling on starts from a new rule with no hidden row selected.
    if (on) {
        ui.Btn_Apply->setEnabled(true);
        EditMode = 0;
        ui.Schedule_ListView->clearSelection();
        SetButtonState(0);
    }
    // The grid is redrawn so that its active state follows the switch.
    ShowWeek();
}

void TFM_Scheduling::Cbox_SchIndexChange() {
    QTreeWidget* names = ui_->LV_SSID;
    // Selects, as the only one, the LV_SSID row of the chosen slot; an index with no row passes a
    // null item.
    HvVisibleList::SelectAlone(names, names->topLevelItem(ui_->Cbox_SchIndex->currentIndex()));
    ui_->Ed_SchSsid->setEnabled(false);
}

void TFM_Scheduling::RB_WeekClick() {
    // Whole week: every day is ticked and locked.
    if (!ui_->RB_Week->isChecked()) return;
    for (QCheckBox* box : DayBoxes(*ui_)) {
        box->setChecked(true);
        box->setEnabled(false);
    }
}

void TFM_Scheduling::RB_DayClick() {
    // Does nothing while scheduling is off, so the day boxes stay disabled.
    if (!ui_->RB_Day->isChecked() || !Scheduling()) return;
    for (QCheckBox* box : DayBoxes(*ui_)) {
        box->setChecked(false);
        box->setEnabled(true);
    }
}

void TFM_Scheduling::CheckBox_AllDayClick() {
    Ui::FM_Scheduling& ui = *ui_;
    const bool allDay = ui.CheckBox_AllDay->isChecked();
    // All day clears the time edits and the overnight box, and disables them.
    if (allDay) {
        for (QLineEdit* e : {ui.Ed_StartHour, ui.Ed_StartMinute, ui.Ed_EndHour, ui.Ed_EndMinute})
            e->clear();
        ui.chk_Over->setChecked(false);
    } else if (!ui.CheckBox_AllDay->isEnabled()) {
        return;
    }
    for (QWidget* w : std::initializer_list<QWidget*>{ui.Ed_StartHour, ui.Ed_StartMinute, ui.Ed_EndHour,
                                                      ui.Ed_EndMinute, ui.chk_Over})
        w->setEnabled(!allDay);
}

void TFM_Scheduling::User_ListViewClick() {
    Ui::FM_Scheduling& ui = *ui_;
    QTreeWidgetItem* hidden = visible_->SelectedHiddenRow();
    // No rule selected: the hidden selection and the buttons return to a new rule.
    if (!hidden) {
        ui.Schedule_ListView->clearSelection();
        SetButtonState(0);
        return;
    }
    // The hidden row fills the name, SSID, enabled flag and overnight box.
    HvVisibleList::SelectAlone(ui.Schedule_ListView, hidden);
    const HvTableRow row(*rules_, *hidden);
    // Kept for Delete and for replacing this rule in Btn_AddClick.
    deleteName_ = row[dot11ScheduleListName];
    // A non-numeric index gives -1, and setCurrentIndex(-1) leaves the slot combo box empty.
    SelectedSsidIndex = SsidOf(row);
    ui.Cbox_SchIndex->setCurrentIndex(SelectedSsidIndex);

    const QString days = row[dot11ScheduleListDays];
    // Days come as "All Week" or as day names; for example "Mon,Wed" ticks the Mon and Wed boxes.
    if (days == u"All Week") {
        ui.RB_Week->setChecked(true);
        RB_WeekClick();
    } else {
        ui.RB_Day->setChecked(true);
        RB_DayClick();
        const auto boxes = DayBoxes(ui);
        for (int d = 0; d < 7; ++d)
            boxes[std::size_t(d)]->setChecked(days.contains(QLatin1String(kDayNames[d])));
    }
    const QString frame = row[dot11ScheduleListTimeFrame];
    if (frame == u"All Day(s)") {
        ui.CheckBox_AllDay->setChecked(true);
    } else {
        ui.CheckBox_AllDay->setChecked(false);
        // A frame such as "08:30-17:00" fills 08, 30, 17 and 00 into the four time edits.
        const QString start = frame.section(u'-', 0, 0), end = frame.section(u'-', 1);
        ui.Ed_StartHour->setText(start.section(u':', 0, 0));
        ui.Ed_StartMinute->setText(start.section(u':', 1));
        ui.Ed_EndHour->setText(end.section(u':', 0, 0));
        ui.Ed_EndMinute->setText(end.section(u':', 1));
    }
    ui.Ed_SchSsid->setEnabled(false);
    // Applies the all-day state to the time edits and the overnight box.
    CheckBox_AllDayClick();
    // The selected rule can now be replaced by Add or removed by Delete.
    SetButtonState(1);
}

void TFM_Scheduling::Btn_ClearClick() {
    Ui::FM_Scheduling& ui = *ui_;
    // RB_Day is checked, so the RB_WeekClick below returns at once, and RB_DayClick clears and
    // enables the day boxes when scheduling is on.
    ui.RB_Day->setChecked(true);
    ui.CheckBox_AllDay->setChecked(false);
    ui.Cbox_SchIndex->setCurrentIndex(0);
    // The SSID shown and the time edits follow the cleared form.
    Cbox_SchIndexChange();
    CheckBox_AllDayClick();
    for (QLineEdit* e : {ui.Ed_ScheduleName, ui.Ed_StartHour, ui.Ed_StartMinute, ui.Ed_EndHour, ui.Ed_EndMinute})
        e->clear();
    RB_WeekClick();
    RB_DayClick();
    ui.User_ListView->clearSelection();
    ui.Schedule_ListView->clearSelection();
    // With no name, Delete does nothing until a rule is selected again.
    deleteName_.clear();
    ui.Btn_Del->setEnabled(false);
    EditMode = 0;
    ui.chk_Over->setChecked(false);
}

QString TFM_Scheduling::DayMask() const {
    // The whole week is sent as "0", not as the seven-day mask.
    if (ui_->RB_Week->isChecked()) return QStringLiteral("0");
    int mask = 0;
    const auto boxes = DayBoxes(*ui_);
    // Sunday is bit 0; for example Mon and Wed give 2 | 8 = 10.
    for (int d = 0; d < 7; ++d)
        if (boxes[std::size_t(d)]->isChecked()) mask |= 1 << d;
    return QString::number(mask);
}

bool TFM_Scheduling::RefusedWhileWriting() {
    // Another add or delete now would take the place of the writes still to come.
    if (!rule_ || (!rule_->Busy && writes_.empty())) return false;
    StatusBar->SetSimpleText(QStringLiteral("Busy: still waiting for the device's answer."));
    return true;
}

void TFM_Scheduling::Btn_AddClick() {
    if (RefusedWhileWriting()) return;
    Ui::FM_Scheduling& ui = *ui_;
    const int ssid = ui.Cbox_SchIndex->currentIndex();
    const QString name = ui.Ed_ScheduleName->text();
    bool ssidTaken = false;
    // Only a new rule (EditMode 0) is refused when a row of the table already uses its SSID slot;
    // editing a rule skips this check.
    for (int i = 0; i < ui.Schedule_ListView->topLevelItemCount() && EditMode == 0; ++i)
        ssidTaken = ssidTaken || SsidOf(HvTableRow(*rules_, *ui.Schedule_ListView->topLevelItem(i))) == ssid;
    const auto boxes = DayBoxes(ui);
    const bool someDay = std::any_of(boxes.begin(), boxes.end(), [](QCheckBox* b) { return b->isChecked(); });
    const bool checked =
        HvSaveChecks(this)
            .Require(!ssidTaken, kWarning, QStringLiteral("The SSID has been exist already."))
            .Require(!name.isEmpty(), kWarning, QStringLiteral("The Name field can not be blank."), ui.Ed_ScheduleName)
            .Require(!name.startsWith(u' '), QStringLiteral("Error"),
                     QStringLiteral("The first character can't be blank."), ui.Ed_ScheduleName)
            .Require(HvInputChecks::IsAsciiText(name), kWarning,
                     QStringLiteral("There are some invalid characters in the Name field.Please check it."),
                     ui.Ed_ScheduleName)
            .Require(!ui.RB_Day->isChecked() || someDay, kWarning, QStringLiteral("Please Select Day(s)"));
    if (!checked) return;

    const bool allDay = ui.CheckBox_AllDay->isChecked();
    const bool over = ui.chk_Over->isChecked();
    QString start, end;
    int startMinute = 0, endMinute = 0;
    if (!allDay) {
        // Hours come first, so the index i below tells hours (0, 1) from minutes (2, 3).
        QLineEdit* const times[] = {ui.Ed_StartHour, ui.Ed_EndHour, ui.Ed_StartMinute, ui.Ed_EndMinute};
        const bool complete =
            std::none_of(std::begin(times), std::end(times), [](QLineEdit* e) { return e->text().isEmpty(); });
        if (!HvSaveChecks(this).Require(complete, kWarning, QStringLiteral("Invalid Time Range!"))) return;
        // A single digit is padded, "7" becoming "07", so that times concatenate as HHMM.
        for (QLineEdit* e : times)
            if (e->text().trimmed().size() == 1) e->setText(QStringLiteral("0") + e->text().trimmed());
        for (int i = 0; i < 4; ++i) {
            const QString text = times[i]->text();
            bool digits = !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
            const bool hour = i < 2;
            // Hours run up to 23 and minutes up to 59; anything else focuses and selects the bad
            // edit.
            if (digits && text.toInt() <= (hour ? 23 : 59)) continue;
            HvDialogs::Message(this, kWarning,
                               hour ? QStringLiteral("Invalid Hour!") : QStringLiteral("Invalid Minute!"));
            HvSaveChecks::Focus(times[i]);
            times[i]->selectAll();
            return;
        }
        const QString sh = ui.Ed_StartHour->text().trimmed(), sm = ui.Ed_StartMinute->text().trimmed();
        const QString eh = ui.Ed_EndHour->text().trimmed(), em = ui.Ed_EndMinute->text().trimmed();
        // Times compared as HHMM numbers, for example 08:30 as 830; overnight needs end before
        // start (22:00 to 06:00 gives 2200 and 600), and equal times are refused either way.
        const int startNumber = (sh + sm).toInt(), endNumber = (eh + em).toInt();
        const bool ordered =
            HvSaveChecks(this)
                .Require(!over || endNumber < startNumber, kWarning,
                         QStringLiteral("Start time must be larger than end time if you choose over night!"),
                         ui.Ed_EndMinute)
                .Require(over || startNumber < endNumber, kWarning,
                         QStringLiteral("End time must be larger than Start time if you don't choose over night!"),
                         ui.Ed_EndMinute);
        if (!ordered) return;
        start = sh + u':' + sm;
        end = eh + u':' + em;
        // Minutes from midnight for the week coverage; 08:30 gives 510.
        startMinute = sh.toInt() * 60 + sm.toInt();
        endMinute = eh.toInt() * 60 + em.toInt();
    }
    // A listed rule is being replaced: it goes first.
    const QTreeWidgetItem* replaced = EditMode == 1 ? visible_->SelectedHiddenRow() : nullptr;
    // The coverage uses all seven bits for the whole week, although DayMask sends "0" for it.
    const unsigned days = ui.RB_Week->isChecked() ? 0x7f : unsigned(DayMask().toInt());
    // If the user declines the overlap warning, nothing is written.
    if (!ConfirmNoOverlap(ssid, replaced, ScheduleWeek::Cover(days, allDay, startMinute, endMinute, over))) return;

    const std::string overText = S(over ? kEnable : kDisable);
    std::deque<RuleWrite> writes;
    // Columns 0, 5, 7 and 8 are name, SSID index, action and overnight, so the old rule is deleted
    // by its own name and slot.
    if (replaced) writes.push_back({"0,5,7,8", {S(deleteName_), std::to_string(SelectedSsidIndex), "del", overText}});
    // A timed rule is written over any rule of its name on its SSID: that one is deleted first.
    if (!allDay) writes.push_back({"0,5,7,8", {S(name), std::to_string(ssid), "del", overText}});
    RuleWrite add;
    // An all-day rule leaves out columns 3 and 4 (start and end); values follow in column order:
    // name, days, all day, [start, end], slot, node status 1 (enabled), "add", overnight.
    add.columns = allDay ? "0,1,2,5,6,7,8" : "0,1,2,3,4,5,6,7,8";
    add.values = {S(name), S(DayMask()), S(allDay ? kEnable : kDisable)};
    if (!allDay) add.values.insert(add.values.end(), {S(start), S(end)});
    add.values.insert(add.values.end(), {std::to_string(ssid), "1", "add", overText});
    writes.push_back(add);
    SelectedSsidIndex = ssid;
    // "Save OK!" means only that the first write started; RuleWritten and RulesRead report the
    // rest.
    StatusBar->SetSimpleText(StartWrites(std::move(writes)) ? QStringLiteral("Save OK!")
                                                            : QStringLiteral("Save Fail!"));
    Btn_ClearClick();
}

bool TFM_Scheduling::ConfirmNoOverlap(int ssid, const QTreeWidgetItem* replaced, const ScheduleWeek::Coverage& rule) {
    const QTreeWidget* hidden = ui_->Schedule_ListView;
    for (int i = 0; i < hidden->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = hidden->topLevelItem(i);
        const HvTableRow row(*rules_, *item);
        // The rule being replaced, unlisted rows and other SSIDs are skipped.
        if (item == replaced || !Listed(row) || SsidOf(row) != ssid) continue;
        const auto other = ScheduleWeek::Cover(row[dot11ScheduleListDays], row[dot11ScheduleListTimeFrame],
                                               row[dot11Overnight] == kEnable);
        if ((other & rule).none()) continue;
        // The first overlapping rule decides: the user's answer is returned without checking any
        // later rule.
        return HvDialogs::Confirm(this, kWarning,
                                  QStringLiteral("The times of this rule overlap those of the rule \"%1\" of the same "
                                                 "SSID. Add it all the same?")
                                      .arg(row[dot11ScheduleListName]));
    }
    return true;
}

bool TFM_Scheduling::StartWrites(std::deque<RuleWrite> writes) {
    // The deque must not be empty, because its front is taken at once; the rest waits in writes_
    // for RuleWritten.
    writes_ = std::move(writes);
    // failed_ and wrote_ describe only this chain of writes.
    failed_ = false;
    wrote_ = false;
    const RuleWrite first = writes_.front();
    writes_.pop_front();
    editor_->Write(first.columns, &first.values);
    // Refused before anything was sent: already reported, and no completion comes.
    if (!rule_->Busy) writes_.clear();
    return rule_->Busy;
}

void TFM_Scheduling::RuleWritten(const HvSNMPError& e) {
    // After a success the next write is sent, or, after the last one, the table is read back.
    if (e.Code == 0) {
        wrote_ = true;
        if (writes_.empty()) return editor_->Refresh();
        const RuleWrite next = writes_.front();
        writes_.pop_front();
        editor_->Write(next.columns, &next.values);
        // The next write is running; its result will come back here.
        if (rule_->Busy) return;
    }
    // A failure or a refused next write ends the chain; when nothing was written yet, the table is
    // not read again.
    writes_.clear();
    // What the earlier writes of this Add changed is shown; the text stays "Save Fail!".
    if (!wrote_) return;
    failed_ = true;
    editor_->Refresh();
}

QString TFM_Scheduling::SsidName(const HvTableRow& rule) const {
    // Slot n is row n of LV_SSID; with no such row the rule's own SSID column is used.
    const int ssid = SsidOf(rule);
    const QTreeWidgetItem* names = ssid >= 0 ? ui_->LV_SSID->topLevelItem(ssid) : nullptr;
    return names ? HvTableRow(*ssids_, *names)[dot11MssidSsid] : rule[dot11ScheduleListSSID];
}

void TFM_Scheduling::RulesRead(const HvSNMPError& e) {
    if (e.Code == 0) {
        // An SSID may have been renamed on the device meanwhile.
        if (ssids_->Get()) {
            visible_->Rebuild();
            Cbox_SchIndexChange();
        }
        // Counts the listed rules that are shown.
        RuleCount = ui_->User_ListView->topLevelItemCount();
        SetButtonState(0);
        ShowWeek();
    }
    // Set after the read so that the read's own status text does not hide the failure of the
    // chain.
    if (failed_) StatusBar->SetSimpleText(QStringLiteral("Save Fail!"));
    failed_ = false;
}

void TFM_Scheduling::Btn_DelClick() {
    // Nothing happens until a listed rule has been selected, nor while a chain of writes is still
    // running.
    if (deleteName_.isEmpty() || RefusedWhileWriting()) return;
    Ui::FM_Scheduling& ui = *ui_;
    if (HvDialogs::Confirm(this, kWarning, QStringLiteral("Are you sure that you want to delete this entry?"))) {
        const bool allDay = ui.CheckBox_AllDay->isChecked();
        // The selected rule is deleted, whatever the form was changed to since.
        const std::string nodeStatus = ui.Ed_ScheduleNodeStatus->text() == kEnable ? "1" : "0";
        const std::string overText = S(ui.chk_Over->isChecked() ? kEnable : kDisable);
        RuleWrite del;
        // An all-day delete sends column 2 as "enable" and leaves out start and end; a timed one
        // leaves out column 2 and sends start and end from the edits.
        del.columns = allDay ? "0,1,2,5,6,7,8" : "0,1,3,4,5,6,7,8";
        del.values = {S(deleteName_), S(DayMask())};
        if (allDay)
            del.values.push_back(S(kEnable));
        else
            del.values.insert(del.values.end(),
                              {S(ui.Ed_StartHour->text().trimmed() + u':' + ui.Ed_StartMinute->text().trimmed()),
                               S(ui.Ed_EndHour->text().trimmed() + u':' + ui.Ed_EndMinute->text().trimmed())});
        del.values.insert(del.values.end(), {std::to_string(SelectedSsidIndex), nodeStatus, "del", overText});
        StartWrites({del});
        StatusBar->SetSimpleText(QStringLiteral("Delete OK!"));
    }
    Btn_ClearClick();
}

void TFM_Scheduling::Btn_ApplyClick() {
    Ui::FM_Scheduling& ui = *ui_;
    // The switch is sent whether scheduling is on or off.
    const bool switched = switch_->Set();
    bool flagged = true;
    if (Scheduling()) {
        // Each listed rule's flag goes to its own row, however the list is sorted.
        QComboBox* const boxes[] = {ui.CB_NoteStatus1, ui.CB_NoteStatus2, ui.CB_NoteStatus3, ui.CB_NoteStatus4};
        HvSNMPVarList& flags = flags_->Request.VarList;
        bool any = false;
        for (int i = 0; i < 4; ++i)
            flags.Item(i).Access = invalid;
        const QTreeWidget* list = ui.User_ListView;
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* shown = list->topLevelItem(i);
            // Maps a shown row to its hidden row, whose index column gives the rule's slot.
            const QTreeWidgetItem* hidden = ui.Schedule_ListView->topLevelItem(HvVisibleList::HiddenRowOf(shown));
            if (!hidden) continue;
            const int index = HvTableRow(*rules_, *hidden)[dot11ScheduleListIndex].toInt();
            // Only indices 1 to 4 have a flag; for example a ticked rule with index 3 sends
            // "enable" through CB_NoteStatus3.
            if (index < 1 || index > 4) continue;
            flags.Item(index - 1).Access = readwrite;
            kOnOff.SelectIn(*boxes[index - 1], shown->checkState(0) == Qt::Checked ? "enable" : "disable");
            any = true;
        }
        // No flag is sent when no listed rule has a valid slot.
        if (any) flagged = flags_->Set(false);
        // The rules are read back after the flags, so the check marks show what the device keeps.
        editor_->Refresh();
    }
    StatusBar->SetSimpleText(switched && flagged ? QStringLiteral("Save OK!") : QStringLiteral("Save Fail!"));
    Btn_ClearClick();
}

// One lane for each SSID with an enabled rule: the minutes its rules keep it on.
void TFM_Scheduling::ShowWeek() {
    std::vector<ScheduleWeekGrid::Lane> lanes;
    const QTreeWidget* list = ui_->User_ListView;
    const QTreeWidget* hidden = ui_->Schedule_ListView;
    // One pass per SSID slot 0 to 3; a slot whose rules are all unticked gets no lane.
    for (int ssid = 0; ssid < 4; ++ssid) {
        ScheduleWeekGrid::Lane lane;
        bool used = false;
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* shown = list->topLevelItem(i);
            const QTreeWidgetItem* item = hidden->topLevelItem(HvVisibleList::HiddenRowOf(shown));
            // Only ticked rules add to a lane, so the grid follows the check boxes before Apply.
            if (!item || shown->checkState(0) != Qt::Checked) continue;
            const HvTableRow row(*rules_, *item);
            if (SsidOf(row) != ssid) continue;
            used = true;
            // Every rule of the slot sets the label again, so the last one found gives its SSID
            // name.
            lane.label = QString::fromStdString(kSsidIndex.TextOf(std::to_string(ssid))) + QStringLiteral(" (") +
                         SsidName(row) + u')';
            // The lane covers the union of the minutes of all its rules.
            lane.on |= ScheduleWeek::Cover(row[dot11ScheduleListDays], row[dot11ScheduleListTimeFrame],
                                           row[dot11Overnight] == kEnable);
        }
        if (!used) continue;
        lane.color = ScheduleWeekGrid::LaneColor(ssid);
        lanes.push_back(std::move(lane));
    }
    ui_->WeekGrid->SetLanes(std::move(lanes));
    // With scheduling off the grid still shows the lanes but marks them as inactive.
    ui_->WeekGrid->SetActive(Scheduling());
}
