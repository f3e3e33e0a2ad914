// SPDX-License-Identifier: GPL-3.0-or-later
#include "TFM_RogueAP.h"

#include "HvDialogs.h"
#include "HvOptionList.h"
#include "HvSNMPError.h"
#include "HvSNMPRequest2Edits.h"
#include "HvSNMPVarDef.h"
#include "HvStatusBar.h"
#include "HvTriggeredList.h"
#include "HvVisibleList.h"
#include "TFM_Waiting.h"
#include "ui_TFM_RogueAP.h"

#include <QAction>
#include <QMenu>

namespace {
using namespace HvSyntax;
using namespace HvAccess;

// Rescan selects "refresh" in CB_Refresh, which is bound to the trigger item, so each scan writes
// value 1 to the device; "nothing" (0) is the other choice the combo box offers.
const HvOptionPair kRefreshPairs[] = {{0, "nothing"}, {1, "refresh"}, {0, nullptr}};
const HvOptionList kRefresh(kRefreshPairs);
// Band letters for the mode values 1 to 4; the visible list shows them in its Band column.
const HvOptionPair kModePairs[] = {{1, "B"}, {2, "G"}, {3, "N"}, {4, "A"}, {0, nullptr}};
const HvOptionList kMode(kModePairs);
// The filter compares this text of a row's type with the lower-cased text of CB_OperatorType, so
// these words must equal that combo box's entries in lower case for filtering to match.
const HvOptionPair kTypePairs[] = {{1, "new"}, {2, "valid"}, {3, "neighborhood"}, {4, "rogue"}, {0, nullptr}};
const HvOptionList kType(kTypePairs);
// Status 2 is "up" and 1 is "down"; the order of the pairs only sets the order of the choices.
const HvOptionPair kStatusPairs[] = {{2, "up"}, {1, "down"}, {0, nullptr}};
const HvOptionList kStatus(kStatusPairs);
const HvOptionPair kEnablePairs[] = {{0, "Disable"}, {1, "Enable"}, {0, nullptr}};
const HvOptionList kEnable(kEnablePairs);

// clang-format off
const HvSNMPVarDef kTriggerVars[] = {
    {"1.3.6.1.4.1.171.10.37.35.3.4.4.1", "dot11RogueApSurveyRefresh", integer, readwrite, &kRefresh},
    {},
};
// Index of the refresh item in kTriggerVars, used to bind CB_Refresh.
enum TriggerItem { dot11RogueApSurveyRefresh };
// One row per access point the survey found; the index column cannot be read as a value and is
// taken from each row, because ClassifyRows sends it to the device to name the access point.
const HvSNMPVarDef kSurveyVars[] = {
    {"1.3.6.1.4.1.171.10.37.35.3.4.4.4.1.1", "dot11RogueApSurveyIndex", integer, notaccess},
    {"1.3.6.1.4.1.171.10.37.35.3.4.4.4.1.3", "dot11RogueApSurveyChannel", integer, readonly},
    {"1.3.6.1.4.1.171.10.37.35.3.4.4.4.1.5", "dot11RogueApSurveyBssid", macaddress, readonly},
    {"1.3.6.1.4.1.171.10.37.35.3.4.4.4.1.8", "dot11RogueApSurveyMode", integer, readonly, &kMode},
    {"1.3.6.1.4.1.171.10.37.35.3.4.4.4.1.9", "dot11RogueApSurveySsid", displaystr, readonly},
    {"1.3.6.1.4.1.171.10.37.35.3.4.4.4.1.10", "dot11RogueApSurveyLastseem", displaystr, readonly},
    {"1.3.6.1.4.1.171.10.37.35.3.4.4.4.1.11", "dot11RogueApSurveyType", integer, readonly, &kType},
    {"1.3.6.1.4.1.171.10.37.35.3.4.4.4.1.12", "dot11RogueApSurveyStatus", integer, readonly, &kStatus},
    {},
};
// These enumerators index the cells of a survey row, so they must keep the order of kSurveyVars.
enum SurveyItem { dot11RogueApSurveyIndex, dot11RogueApSurveyChannel, dot11RogueApSurveyBssid,
                  dot11RogueApSurveyMode, dot11RogueApSurveySsid, dot11RogueApSurveyLastseem,
                  dot11RogueApSurveyType, dot11RogueApSurveyStatus };
// ClassifyRows writes an access point's survey index into the one of these four scalars that
// matches the chosen class; Valid is first.
const HvSNMPVarDef kAddtoValidVars[] = {
    {"1.3.6.1.4.1.171.10.37.35.3.4.4.5", "dot11RogueApAddtoValid", integer, readwrite},
    {},
};
const HvSNMPVarDef kAddtoNeighborVars[] = {
    {"1.3.6.1.4.1.171.10.37.35.3.4.4.6", "dot11RogueApAddtoNeighbor", integer, readwrite},
    {},
};
// Third class, Rogue; the name is used as it stands.
const HvSNMPVarDef kAddtoRougeVars[] = {
    {"1.3.6.1.4.1.171.10.37.35.3.4.4.7", "dot11RogueApAddtoRouge", integer, readwrite},
    {},
};
// Fourth class, New, matching the last value of Class.
const HvSNMPVarDef kAddtoNewVars[] = {
    {"1.3.6.1.4.1.171.10.37.35.3.4.4.8", "dot11RogueApAddtoNew", integer, readwrite},
    {},
};
// Each classification table has its one item first.
enum ClassItem { dot11RogueApAddto };
// Both policy switches; Btn_ApplyClick sends only one of them, chosen by the radio buttons.
const HvSNMPVarDef kPolicyVars[] = {
    {"1.3.6.1.4.1.171.10.37.35.3.4.4.9", "dot11RogueApAllNewNodesAsValid", integer, readwrite, &kEnable},
    {"1.3.6.1.4.1.171.10.37.35.3.4.4.10", "dot11RogueApUnknownAccessNodesAsRogue", integer, readwrite, &kEnable},
    {},
};
// Must keep the order of kPolicyVars, since the items are looked up by these numbers.
enum PolicyItem { dot11RogueApAllNewNodesAsValid, dot11RogueApUnknownAccessNodesAsRogue };
// clang-format on
const HvSNMPVarDef* const kClassVars[] = {kAddtoValidVars, kAddtoNeighborVars, kAddtoRougeVars, kAddtoNewVars};

// Columns of the visible list.
enum Column { TypeColumn, BandColumn, ChannelColumn, SsidColumn, BssidColumn, LastSeenColumn, StatusColumn };
// Indexed by Class, like kClassVars, the edits in FormCreate and the object names in ClassifyRows;
// all four must keep the order Valid, Neighborhood, Rogue, New.
const char* const kClassNames[] = {"Valid", "Neighborhood", "Rogue", "New"};
}  // namespace

TFM_RogueAP::TFM_RogueAP(QWidget* parent)
    : HvPage(parent, "FM_RogueAP", QStringLiteral("Advanced \\ Intrusion")), ui_(std::make_unique<Ui::FM_RogueAP>()) {
    ui_->setupUi(this);
    UseFormStatusBar(ui_->StatusBar);
    Ui::FM_RogueAP& ui = *ui_;
    OnClick(ui.Btn_Detect, &TFM_RogueAP::Btn_DetectClick);
    OnClick(ui.Btn_Apply, &TFM_RogueAP::Btn_ApplyClick);
    OnClick(ui.CheckBox_SelectAll, &TFM_RogueAP::CheckBox_SelectAllClick);
    // QComboBox::activated is emitted only for the user's choice, not for setCurrentIndex, so the
    // calls to setCurrentIndex in FormCreate and ClassifyRows do not run CB_OperatorTypeChange.
    connect(ui.CB_OperatorType, &QComboBox::activated, this, [this] { Guard([this] { CB_OperatorTypeChange(); }); });
    // The Set buttons classify the rows whose check box is ticked, while the menu below classifies
    // the selected rows.
    const std::pair<QPushButton*, Class> setButtons[] = {
        {ui.Btn_SetValid, Valid}, {ui.Btn_SetNeigh, Neighborhood}, {ui.Btn_SetRogue, Rogue}, {ui.Btn_SetNew, New}};
    for (const auto& [button, to] : setButtons)
        connect(button, &QPushButton::clicked, this, [this, to] { Guard([this, to] { ClassifyChecked(to); }); });

    QTreeWidget* list = ui.AP_UserListView;
    list->setRootIsDecorated(false);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Extended selection lets several rows be selected for the "classify selected" menu.
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setColumnWidth(TypeColumn, 100);
    list->setColumnWidth(SsidColumn, 100);
    list->setColumnWidth(BssidColumn, 110);
    list->setColumnWidth(LastSeenColumn, 150);
    // The same choices on the button beside the Set buttons and in the list's context menu.
    auto* menu = new QMenu(this);
    // Each action carries its class in the lambda, and the class also picks its label from
    // kClassNames.
    for (Class to : {Valid, Neighborhood, Rogue, New})
        connect(menu->addAction(QString::fromLatin1(kClassNames[to])), &QAction::triggered, this,
                [this, to] { Guard([this, to] { ClassifySelected(to); }); });
    // The menu must be attached before FormCreate, which reads it back from Btn_ClassifySelected
    // to share it with the list's context action.
    ui.Btn_ClassifySelected->setMenu(menu);
    Guard([this] { FormCreate(); });
    ui.Btn_Detect->setFocus();
}

TFM_RogueAP::~TFM_RogueAP() = default;

std::vector<const HvSNMPVarDef*> TFM_RogueAP::VarTables() {
    return {kTriggerVars,    kSurveyVars,   kAddtoValidVars, kAddtoNeighborVars,
            kAddtoRougeVars, kAddtoNewVars, kPolicyVars};
}

void TFM_RogueAP::FormCreate() {
    Ui::FM_RogueAP& ui = *ui_;
    // Writing this single refresh item starts a survey on the device; scan_ drives it and then
    // reads the survey table.
    trigger_ = NewRequest(kTriggerVars, SVT_SV, false);
    trigger_->Request.Timeout = 10000;
    trigger_->BindComboBox(dot11RogueApSurveyRefresh, ui.CB_Refresh);
    trigger_->SetStatusControl(StatusBar);
    trigger_->Texts.SetOk = QStringLiteral("Refresh...!");

    // Fills the hidden AP_ListView with the survey table; the visible list is built from its rows.
    survey_ = NewRequest(kSurveyVars, MVT_UMV, false);
    survey_->Request.Timeout = 10000;
    survey_->BindListView(ui.AP_ListView);
    survey_->SetStatusControl(StatusBar);
    survey_->Texts.GetOk = QStringLiteral("Get OK!");
    // The lambda returns false to leave a row out; it otherwise adds cells in the order of the
    // Column enum: type, band (the mode), channel, SSID, BSSID, last seen, status.
    visible_ = std::make_unique<HvVisibleList>(
        ui.AP_UserListView, *survey_, [this](const HvTableRow& row, QStringList& cells) {
            // With the filter "all" every row is shown; otherwise only rows whose type text equals
            // the filter.
            if (filter_ != u"all" && row[dot11RogueApSurveyType] != filter_) return false;
            cells << row[dot11RogueApSurveyType] << row[dot11RogueApSurveyMode] << row[dot11RogueApSurveyChannel]
                  << row[dot11RogueApSurveySsid] << row[dot11RogueApSurveyBssid] << row[dot11RogueApSurveyLastseem]
                  << row[dot11RogueApSurveyStatus];
            return true;
        });
    // Each shown row gets an unticked check box in the type column; ClassifyChecked and Select all
    // use it.
    visible_->Decorate = [](const HvTableRow&, QTreeWidgetItem& item) {
        item.setFlags(item.flags() | Qt::ItemIsUserCheckable);
        item.setCheckState(TypeColumn, Qt::Unchecked);
    };
    // The context action reuses the button's menu, so both offer the same four classes.
    auto* classify = new QAction(QStringLiteral("Classify selected as"), ui.AP_UserListView);
    classify->setMenu(ui.Btn_ClassifySelected->menu());
    ui.AP_UserListView->addAction(classify);

    // One edit per class in the order of Class; each class request sends the text of its edit.
    QLineEdit* const edits[] = {ui.Ed_Valid, ui.Ed_Neigh, ui.Ed_Rogue, ui.Ed_New};
    for (int c = 0; c < 4; ++c) {
        classes_[c] = NewRequest(kClassVars[c], SVT_SV, true);
        classes_[c]->BindFormat(dot11RogueApAddto, QStringLiteral("%s"), edits[c]);
        classes_[c]->SetStatusControl(StatusBar);
    }
    policy_ = NewRequest(kPolicyVars, SVT_SV, true);
    policy_->BindControl(dot11RogueApAllNewNodesAsValid, ui.CheckBox_MarkAllValid);
    policy_->BindControl(dot11RogueApUnknownAccessNodesAsRogue, ui.CheckBox_MarkAllRogue);
    policy_->SetStatusControl(StatusBar);
    policy_->Texts.SetOk = QStringLiteral("Set OK!");
    policy_->Texts.SetError = QStringLiteral("Set Error!");

    scan_ = new HvTriggeredList(this, trigger_.get(), *visible_);
    scan_->OnDone = [this](const HvSNMPError& e) { Guard([this, e] { ScanDone(e.Code); }); };

    // Reads the current value of each classification scalar into its edit.
    for (auto& c : classes_)
        c->Get();
    // The choice shows the device's policy, so that Save never changes it unseen.
    if (policy_->Get() && ui.CheckBox_MarkAllRogue->isChecked() && !ui.CheckBox_MarkAllValid->isChecked())
        ui.RB_MarkAllRogue->setChecked(true);
    // Starts on the first entry; filter_ already begins as "all".
    ui.CB_OperatorType->setCurrentIndex(0);
}

void TFM_RogueAP::LockControls(bool locked) {
    Ui::FM_RogueAP& ui = *ui_;
    // While a scan runs, every control that could send a request or change the list is disabled.
    for (QWidget* w : std::initializer_list<QWidget*>{ui.Btn_Detect, ui.Btn_SetValid, ui.Btn_SetNeigh, ui.Btn_SetRogue,
                                                      ui.Btn_SetNew, ui.Btn_ClassifySelected, ui.Btn_Apply,
                                                      ui.CB_OperatorType, ui.RB_MarkAllValid, ui.RB_MarkAllRogue})
        w->setEnabled(!locked);
    // Select all is re-enabled by ScanDone, not here; on unlock the policy buttons follow the
    // filter again.
    if (locked)
        ui.CheckBox_SelectAll->setEnabled(false);
    else
        FollowFilter();
}

// The policy concerns new access points: it is offered while they are in the list.
void TFM_RogueAP::FollowFilter() {
    const int shown = ui_->CB_OperatorType->currentIndex();
    // Only entries 0 and 4 of CB_OperatorType leave the two policy radio buttons enabled.
    const bool policy = shown == 0 || shown == 4;
    ui_->RB_MarkAllValid->setEnabled(policy);
    ui_->RB_MarkAllRogue->setEnabled(policy);
}

void TFM_RogueAP::Btn_DetectClick() { Rescan(QStringLiteral("The device is scanning.")); }

void TFM_RogueAP::Rescan(const QString& note) {
    LockControls(true);
    // The waiting note lives in note_ until ScanDone resets it, which closes it.
    note_ = TFM_Waiting::ShowProgress(this, QStringLiteral("Please wait..."), note);
    // Makes the bound combo box carry value 1 (refresh), so the trigger write asks for a new
    // survey.
    kRefresh.SelectIn(*ui_->CB_Refresh, "refresh");
    scan_->Start();
    // Refused before anything was sent (already reported): no completion comes.
    if (!scan_->Busy()) ScanDone(-1);
}

// A code of 0 is success; -1 comes from Rescan when the scan never started.
void TFM_RogueAP::ScanDone(int code) {
    LockControls(false);
    QCheckBox* all = ui_->CheckBox_SelectAll;
    all->setChecked(false);
    // Select all stays disabled only after a successful scan that leaves no row shown; after a
    // failure it is enabled.
    all->setEnabled(code != 0 || ui_->AP_UserListView->topLevelItemCount() > 0);
    note_.reset();
}

void TFM_RogueAP::CB_OperatorTypeChange() {
    // Lower-cased so that it compares with the type texts of kType, such as "new".
    filter_ = ui_->CB_OperatorType->currentText().toLower();
    // The rebuild drops the check marks, since Decorate makes every row unticked again.
    visible_->Rebuild();
    FollowFilter();
}

void TFM_RogueAP::CheckBox_SelectAllClick() {
    // Only the rows that the filter shows are ticked or unticked.
    const Qt::CheckState state = ui_->CheckBox_SelectAll->isChecked() ? Qt::Checked : Qt::Unchecked;
    QTreeWidget* list = ui_->AP_UserListView;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        list->topLevelItem(i)->setCheckState(TypeColumn, state);
}

void TFM_RogueAP::ClassifyChecked(Class to) {
    QList<QTreeWidgetItem*> rows;
    QTreeWidget* list = ui_->AP_UserListView;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->checkState(TypeColumn) == Qt::Checked) rows << list->topLevelItem(i);
    // No ticked row: only a message box is shown and nothing is sent.
    if (rows.isEmpty()) return HvDialogs::Message(this, QStringLiteral("Waring"), QStringLiteral("No entry click!"));
    ClassifyRows(to, rows);
}

void TFM_RogueAP::ClassifySelected(Class to) {
    QList<QTreeWidgetItem*> rows;
    QTreeWidget* list = ui_->AP_UserListView;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->isSelected()) rows << list->topLevelItem(i);
    if (rows.isEmpty())
        return HvDialogs::Message(this, QStringLiteral("Warning"),
                                  QStringLiteral("Select the access points to classify first."));
    ClassifyRows(to, rows);
}

void TFM_RogueAP::ClassifyRows(Class to, const QList<QTreeWidgetItem*>& rows) {
    static constexpr const char* kEdits[] = {"Ed_Valid", "Ed_Neigh", "Ed_Rogue", "Ed_New"};
    // The edit is found by object name in Class order, and then holds the index that classes_[to]
    // sends.
    auto* edit = findChild<QLineEdit*>(QString::fromLatin1(kEdits[to]));
    const QTreeWidget* hidden = ui_->AP_ListView;
    for (const QTreeWidgetItem* row : rows) {
        // The device knows the access point by its survey index.
        QString index;
        // The visible row holds no index, so the hidden survey rows are searched by BSSID; the
        // loop stops at the first match.
        for (int i = 0; i < hidden->topLevelItemCount() && index.isEmpty(); ++i) {
            const HvTableRow found(*survey_, *hidden->topLevelItem(i));
            if (found[dot11RogueApSurveyBssid] == row->text(BssidColumn)) index = found[dot11RogueApSurveyIndex];
        }
        // A row whose BSSID is no longer in the survey table is skipped.
        if (index.isEmpty()) continue;
        edit->setText(index);
        // A refusal has been reported; the device is not asked again for the other rows.
        if (!classes_[to]->Set()) break;
    }
    // The rescan shows every class again.
    ui_->CB_OperatorType->setCurrentIndex(0);
    // Set directly, because setCurrentIndex above does not emit activated.
    filter_ = QStringLiteral("all");
    // The rescan runs even when no row could be sent, which refreshes the list either way.
    Rescan(QStringLiteral("The settings are saving now."));
}

void TFM_RogueAP::Btn_ApplyClick() {
    Ui::FM_RogueAP& ui = *ui_;
    // The radio buttons are mirrored into the two bound check boxes, which carry the values that
    // Set sends.
    const bool rogue = ui.RB_MarkAllRogue->isChecked();
    ui.CheckBox_MarkAllRogue->setChecked(rogue);
    ui.CheckBox_MarkAllValid->setChecked(!rogue);
    HvSNMPVarList& vars = policy_->Request.VarList;
    // Only the chosen switch is sent: for rogue, UnknownAccessNodesAsRogue goes as Enable and
    // AllNewNodesAsValid is left out as invalid; for valid it is the other way round.
    vars.Item(dot11RogueApUnknownAccessNodesAsRogue).Access = rogue ? readwrite : invalid;
    vars.Item(dot11RogueApAllNewNodesAsValid).Access = rogue ? invalid : readwrite;
    // The list is scanned again only when the write succeeded.
    if (policy_->Set()) Rescan(QStringLiteral("The settings are saving now."));
}
