// SPDX-License-Identifier: GPL-3.0-or-later
#include "TFM_WLANPart.h"

#include "HvDialogs.h"
#include "HvOptionList.h"
#include "HvRadioGroup.h"
#include "HvSNMPRequest2Edits.h"
#include "HvSNMPVarDef.h"
#include "HvStatusBar.h"
#include "HvSteps.h"
#include "ui_TFM_WLANPart.h"

namespace {
using namespace HvSyntax;
using namespace HvAccess;

// clang-format off
const HvOptionPair kBandPairs[] = {{0, "2.4GHz"}, {1, "5GHz"}, {0, nullptr}};
// The option table pairs each value the device stores with the label shown for it, so 2.4GHz is 0
// and 5GHz is 1.
const HvOptionList kBand(kBandPairs);
// Each row is one device variable; its position in the table is the index that the enum below
// names, so rows and enum entries must stay in the same order.
const HvSNMPVarDef kBandVars[] = {
    {"1.3.6.1.4.1.171.10.37.35.2.1.3.3.1.1.1.34.1", "dot11Band", integer, readwrite, &kBand},
    {},
};
enum BandItem { dot11Band };
const HvOptionPair kApModePairs[] = {
    {1, "Access Point"}, {2, "WDS With Ap"}, {3, "WDS"}, {4, "Wireless Client"}, {0, nullptr}};
const HvOptionList kApMode(kApModePairs);
const HvSNMPVarDef kModeVars[] = {
    {"1.3.6.1.4.1.171.10.37.35.2.1.3.3.1.1.1.28.1", "dot11ApMode", integer, readwrite, &kApMode},
    {},
};
// ApMode labels matter beyond display: EnableControls compares the mode box text with "Wireless
// Client", so renaming that label changes which controls get locked.
enum ModeItem { dot11ApMode };
// The switch list serves the multiple-SSID state, Ethernet-to-WLAN access and link integration;
// CB_WLANAccessChange matches its "Disable" label by text.
const HvOptionPair kSwitchPairs[] = {{0, "Disable"}, {1, "Enable"}, {0, nullptr}};
const HvOptionList kSwitch(kSwitchPairs);
const HvSNMPVarDef kMssidStateVars[] = {
    {"1.3.6.1.4.1.171.10.37.35.3.3.1.1.1.1", "dot11MssidState", integer, readwrite, &kSwitch},
    {},
};
enum MssidStateItem { dot11MssidState };
const HvOptionPair kStationPairs[] = {{0, "Disabled"}, {1, "Enabled"}, {2, "Guestmode"}, {0, nullptr}};
const HvOptionList kStation(kStationPairs);
// The later stations use the same values 0 to 2 as kStation and differ only in the labels
// "Disable" and "Enable"; Mirror works on box indices, so both tables map alike.
const HvOptionPair kStationLaterPairs[] = {{0, "Disable"}, {1, "Enable"}, {2, "Guestmode"}, {0, nullptr}};
const HvOptionList kStationLater(kStationLaterPairs);
const HvSNMPVarDef kPartitionVars[] = {
    {"1.3.6.1.4.1.171.10.37.35.2.1.3.3.2.3.1.1.2.1", "dot11EthernetToWlanAccess", integer, readwrite, &kSwitch},
    {"1.3.6.1.4.1.171.10.37.35.2.1.3.3.2.3.1.1.4.1", "dot11InternalStationConnectionPrimarySSID", integer, readwrite, &kStation},
    {"1.3.6.1.4.1.171.10.37.35.2.1.3.3.2.3.1.1.5.1", "dot11InternalStationConnectionMultiSSID1", integer, readwrite, &kStation},
    {"1.3.6.1.4.1.171.10.37.35.2.1.3.3.2.3.1.1.6.1", "dot11InternalStationConnectionMultiSSID2", integer, readwrite, &kStation},
    {"1.3.6.1.4.1.171.10.37.35.2.1.3.3.2.3.1.1.7.1", "dot11InternalStationConnectionMultiSSID3", integer, readwrite, &kStation},
    {"1.3.6.1.4.1.171.10.37.35.2.1.3.3.2.3.1.1.8.1", "dot11InternalStationConnectionMultiSSID4", integer, readwrite, &kStation},
    {"1.3.6.1.4.1.171.10.37.35.2.1.3.3.2.3.1.1.9.1", "dot11InternalStationConnectionMultiSSID5", integer, readwrite, &kStationLater},
    {"1.3.6.1.4.1.171.10.37.35.2.1.3.3.2.3.1.1.10.1", "dot11InternalStationConnectionMultiSSID6", integer, readwrite, &kStationLater},
    {"1.3.6.1.4.1.171.10.37.35.2.1.3.3.2.3.1.1.11.1", "dot11InternalStationConnectionMultiSSID7", integer, readwrite, &kStationLater},
    {"1.3.6.1.4.1.171.10.37.35.3.2.1.1.3.1", "dot11LinkIntegrate", integer, readwrite, &kSwitch},
    {},
};
// FormCreate binds station boxes as PrimarySSID + i and marks rows MultiSSID4 to MultiSSID7 by a
// range, so the eight station entries must stay consecutive (1 to 8 here).
enum PartitionItem {
    dot11EthernetToWlanAccess,
    dot11InternalStationConnectionPrimarySSID,
    dot11InternalStationConnectionMultiSSID1,
    dot11InternalStationConnectionMultiSSID2,
    dot11InternalStationConnectionMultiSSID3,
    dot11InternalStationConnectionMultiSSID4,
    dot11InternalStationConnectionMultiSSID5,
    dot11InternalStationConnectionMultiSSID6,
    dot11InternalStationConnectionMultiSSID7,
    dot11LinkIntegrate
};
// clang-format on

// The radio items pair with the values they name: "Enable" with Enabled (1), "Disable "
// with Disabled (0). The swap is its own inverse, so reading and Save use the same table.
const int kRadioToBox[] = {1, 0, 2};
// Indices 0 to 2 swap 0 and 1 and keep 2: box index 0 (Disabled) shows as radio item 1 "Disable ",
// and radio item 0 "Enable" writes box index 1. Any other index, such as -1 for an empty box,
// gives -1.
int Mirror(int index) { return index >= 0 && index < 3 ? kRadioToBox[index] : -1; }
}  // namespace

TFM_WLANPart::TFM_WLANPart(QWidget* parent)
    : HvPage(parent, "FM_WLANPart", QStringLiteral("Advanced \\WLAN Partition")),
      ui_(std::make_unique<Ui::FM_WLANPart>()) {
    ui_->setupUi(this);
    UseFormStatusBar(ui_->StatusBar);
    steps_ = new HvSteps(this);
    for (HvRadioGroup* group : {ui_->RadioGroup1, ui_->RadioGroup2, ui_->RadioGroup3, ui_->RadioGroup4,
                                ui_->RadioGroup5, ui_->RadioGroup6, ui_->RadioGroup7, ui_->RadioGroup8}) {
        // The item order here, Enable, Disable, GuestMode, is what kRadioToBox assumes; reordering
        // these labels means changing that table.
        group->SetItems({QStringLiteral("Enable"), QStringLiteral("Disable "), QStringLiteral("GuestMode")});
        group->SetColumns(3);
    }
    OnClick(ui_->Btn_Apply, &TFM_WLANPart::Btn_ApplyClick);
    OnClick(ui_->Chkbox_MulssidStatus, &TFM_WLANPart::Chkbox_MulssidStatusClick);
    // QComboBox::activated fires only when the user picks an item, so filling the box from a read
    // does not bring up the warning.
    connect(ui_->CB_WLANAccess, &QComboBox::activated, this, [this] { Guard([this] { CB_WLANAccessChange(); }); });
    // Save waits for the values it would write back.
    ui_->Btn_Apply->setEnabled(false);
    Guard([this] { FormCreate(); });
}

TFM_WLANPart::~TFM_WLANPart() {
    // Nothing of the page may run while its requests wait for late answers.
    steps_->Cancel();
    steps_->OnDone = nullptr;
}

// Returns the four tables in a fixed order, and needs no page instance.
std::vector<const HvSNMPVarDef*> TFM_WLANPart::VarTables() {
    return {kBandVars, kModeVars, kMssidStateVars, kPartitionVars};
}

// Only radio groups 1 to 4 are paired with a box; groups 5 to 8 are neither filled by the read nor
// written back by Save.
std::vector<std::pair<HvRadioGroup*, QComboBox*>> TFM_WLANPart::Mirrors() const {
    return {{ui_->RadioGroup1, ui_->Cbox_PriSSID},
            {ui_->RadioGroup2, ui_->Cbox_MultiSSID1},
            {ui_->RadioGroup3, ui_->Cbox_MultiSSID2},
            {ui_->RadioGroup4, ui_->Cbox_MultiSSID3}};
}

void TFM_WLANPart::FormCreate() {
    band_ = NewRequest(kBandVars, MVT_SV, false);
    band_->BindComboBox(dot11Band, ui_->CB_WBand);
    // The band is shown but cannot be changed on this page.
    ui_->CB_WBand->setEnabled(false);
    mode_ = NewRequest(kModeVars, MVT_SV, false);
    mode_->BindComboBox(dot11ApMode, ui_->CB_ApMode);
    mssid_ = NewRequest(kMssidStateVars, MVT_SV, false);
    mssid_->BindControl(dot11MssidState, ui_->Chkbox_MulssidStatus);
    partition_ = NewRequest(kPartitionVars, MVT_SV, false);
    partition_->BindComboBox(dot11EthernetToWlanAccess, ui_->CB_WLANAccess);
    QComboBox* const boxes[] = {ui_->Cbox_PriSSID,    ui_->Cbox_MultiSSID1, ui_->Cbox_MultiSSID2, ui_->Cbox_MultiSSID3,
                                ui_->Cbox_MultiSSID4, ui_->Cbox_MultiSSID5, ui_->Cbox_MultiSSID6, ui_->Cbox_MultiSSID7};
    for (int i = 0; i < 8; ++i)
        partition_->BindComboBox(dot11InternalStationConnectionPrimarySSID + i, boxes[i]);
    partition_->BindComboBox(dot11LinkIntegrate, ui_->Cbox_LinkInte);
    // The device keeps seven additional SSIDs; the page sets the first three.
    for (int i = dot11InternalStationConnectionMultiSSID4; i <= dot11InternalStationConnectionMultiSSID7; ++i)
        partition_->Request.VarList.Item(i).Access = invalid;
    partition_->Texts.SetOk = QStringLiteral("Setting Success!");
    partition_->Texts.SetError = QStringLiteral("Setting Error!");
    // Every read reports in the status line, so a silent device is named there whichever
    // read it left unanswered.
    for (HvSNMPRequest2Edits* r : {band_.get(), mode_.get(), mssid_.get(), partition_.get()}) {
        r->Request.Timeout = 10000;
        r->SetStatusControl(StatusBar);
    }

    // The reads run in this order, and the Then step runs after all of them. It needs the
    // partition boxes for Mirror, the mode box and the checkbox for EnableControls.
    HvSteps& s = *steps_;
    s.Read(*band_);
    s.Read(*mode_);
    s.Read(*mssid_);
    // Apply was disabled in the constructor; the step given with the partition read turns it back
    // on.
    s.Read(*partition_, [this] { ui_->Btn_Apply->setEnabled(true); });
    s.Then([this] {
        for (const auto& [group, box] : Mirrors())
            group->SetItemIndex(Mirror(box->currentIndex()));
        EnableControls();
    });
    s.OnDone = nullptr;
    s.Start();
}

void TFM_WLANPart::Chkbox_MulssidStatusClick() {
    const bool additional = ui_->Chkbox_MulssidStatus->isChecked();
    for (HvRadioGroup* group : {ui_->RadioGroup2, ui_->RadioGroup3, ui_->RadioGroup4, ui_->RadioGroup5,
                                ui_->RadioGroup6, ui_->RadioGroup7, ui_->RadioGroup8})
        group->setEnabled(additional);
    // Group 1, the primary SSID, does not depend on the checkbox.
    ui_->RadioGroup1->setEnabled(true);
}

// A wireless client has no stations of its own to separate: everything is locked then.
void TFM_WLANPart::EnableControls() {
    // The checkbox rule is applied first. In client mode the loop below then overrides it and also
    // disables group 1, so swapping the two would re-enable groups.
    Chkbox_MulssidStatusClick();
    if (ui_->CB_ApMode->currentText() != QStringLiteral("Wireless Client")) {
        ui_->CB_WLANAccess->setEnabled(true);
        ui_->Cbox_LinkInte->setEnabled(true);
        return;
    }
    ui_->CB_WLANAccess->setEnabled(false);
    ui_->Cbox_LinkInte->setEnabled(false);
    for (HvRadioGroup* group : {ui_->RadioGroup1, ui_->RadioGroup2, ui_->RadioGroup3, ui_->RadioGroup4,
                                ui_->RadioGroup5, ui_->RadioGroup6, ui_->RadioGroup7, ui_->RadioGroup8})
        group->setEnabled(false);
}

void TFM_WLANPart::CB_WLANAccessChange() {
    if (ui_->CB_WLANAccess->currentText() == QStringLiteral("Disable"))
        HvDialogs::Message(
            this, QStringLiteral("Waring"),
            QStringLiteral("AP will block all multicast/broadcast packets from Ethernet to wireless,except DHCP'S !"));
}

void TFM_WLANPart::Btn_ApplyClick() {
    // Returns if FormCreate never created the request, or while reads or a write are still
    // running, so two sequences never overlap.
    if (!partition_ || steps_->Running()) return;
    for (const auto& [group, box] : Mirrors())
        if (group->ItemIndex() >= 0) box->setCurrentIndex(Mirror(group->ItemIndex()));
    // The write sends the partition request, whose bound boxes now hold the radio choices.
    steps_->Write(QStringLiteral("partition"), *partition_);
    steps_->Start();
}
