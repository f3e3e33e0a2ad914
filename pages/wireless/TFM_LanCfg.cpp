// SPDX-License-Identifier: GPL-3.0-or-later
#include "TFM_LanCfg.h"

#include "HvInputChecks.h"
#include "HvOptionList.h"
#include "HvSNMPRequest2Edits.h"
#include "HvSNMPSession.h"
#include "HvSNMPVarDef.h"
#include "HvSaveChecks.h"
#include "HvStatusBar.h"
#include "HvSteps.h"
#include "HvTypingLimit.h"
#include "ui_TFM_LanCfg.h"

namespace {
using namespace HvSyntax;
using namespace HvAccess;

// clang-format off
const HvOptionPair kIpFromPairs[] = {{1, "Static IP(Manual)"}, {2, "Dynamic IP(DHCP)"}, {0, nullptr}};
// The page compares CB_IPFrom's index with SourceIndex below (0 static, 1 DHCP), so these two
// entries must keep this order.
const HvOptionList kIpFrom(kIpFromPairs);
// Where the address comes from.
const HvSNMPVarDef kIpSourceVars[] = {
    {"1.3.6.1.4.1.171.10.37.35.2.1.1.1.1.1.1", "hGetIPFrom", integer, readwrite, &kIpFrom},
    {},
};
// Item numbers into kIpSourceVars; the empty entry that closes the table has none.
enum IpSourceItem { hGetIPFrom };
// The static address.
const HvSNMPVarDef kAddressVars[] = {
    {"1.3.6.1.4.1.171.10.37.35.2.1.1.1.1.2.1", "hIPAddress", ipaddress, readwrite},
    {"1.3.6.1.4.1.171.10.37.35.2.1.1.1.1.3.1", "hSubnetMask", ipaddress, readwrite},
    {"1.3.6.1.4.1.171.10.37.35.2.1.1.1.1.4.1", "hDefaultGateway", ipaddress, readwrite},
    {},
};
// Each name must sit at the position of its row in kAddressVars, since the bindings pick table
// rows by these numbers.
enum AddressItem { hIPAddress, hSubnetMask, hDefaultGateway };
// clang-format on

enum SourceIndex { kStatic = 0, kDynamic = 1 };
const QString kWarning = QStringLiteral("Warning");
// The device's form of "no gateway": CheckStatic writes it into an empty gateway field before
// saving, and EmptyNoGateway turns it back into an empty field.
const QString kNoGateway = QStringLiteral("0.0.0.0");

int FirstNumber(const QString& dotted) { return dotted.section(u'.', 0, 0).toInt(); }
}  // namespace

TFM_LanCfg::TFM_LanCfg(QWidget* parent)
    : HvPage(parent, "FM_LanCfg", QStringLiteral("Home \\ LAN")), ui_(std::make_unique<Ui::FM_LanCfg>()) {
    ui_->setupUi(this);
    UseFormStatusBar(ui_->StatusBar);
    steps_ = new HvSteps(this);
    OnClick(ui_->BT_LanCfgOk, &TFM_LanCfg::BT_LanCfgOkClick);
    OnClick(ui_->BT_LanCfgCancel, &TFM_LanCfg::BT_LanCfgCancelClick);
    // QComboBox::activated fires only on a user's choice, so the reads that set the box do not run
    // this handler.
    connect(ui_->CB_IPFrom, &QComboBox::activated, this, [this] { Guard([this] { CB_IPFromChange(); }); });
    Guard([this] { FormCreate(); });
    for (QLineEdit* edit : {ui_->ED_IpAddr, ui_->ED_SubMask, ui_->ED_DefGw})
        HvTypingLimit::Set(edit, 15);
}

TFM_LanCfg::~TFM_LanCfg() {
    // Nothing of the page may run while its requests wait for late answers.
    steps_->Cancel();
    // Without this, a step list that finishes after the page is gone would call a handler of the
    // deleted page.
    steps_->OnDone = nullptr;
}

std::vector<const HvSNMPVarDef*> TFM_LanCfg::VarTables() { return {kIpSourceVars, kAddressVars}; }

// The address read comes after the source read, so its callback finds the combo box already set
// and can record the loaded source and show or hide the address fields.
void TFM_LanCfg::FormCreate() {
    source_ = NewRequest(kIpSourceVars, MVT_SV, false);
    source_->Request.Timeout = 1000;
    source_->BindComboBox(hGetIPFrom, ui_->CB_IPFrom);
    source_->SetStatusControl(StatusBar);
    source_->Texts.SetOk = QStringLiteral("Set OK!");
    source_->Texts.SetError = QStringLiteral("Set Error!");

    address_ = NewRequest(kAddressVars, MVT_SV, false);
    address_->Request.Timeout = 1000;
    const QString s = QStringLiteral("%s");
    address_->BindFormat(hIPAddress, s, ui_->ED_IpAddr);
    address_->BindFormat(hSubnetMask, s, ui_->ED_SubMask);
    address_->BindFormat(hDefaultGateway, s, ui_->ED_DefGw);
    address_->SetStatusControl(StatusBar);
    address_->Texts.SetOk = QStringLiteral("Set OK!");
    address_->Texts.SetError = QStringLiteral("Set Error!");

    steps_->Read(*source_);
    steps_->Read(*address_, [this] {
        LoadedIpSource = ui_->CB_IPFrom->currentIndex();
        FieldRule();
    });
    steps_->Then([this] { EmptyNoGateway(); });
    // The opening read needs no completion action; a Save sets its own OnDone.
    steps_->OnDone = nullptr;
    steps_->Start();
}

void TFM_LanCfg::FieldRule() {
    // Nothing selected (index -1) counts as static, so the address fields stay visible until DHCP
    // is known.
    const bool manual = ui_->CB_IPFrom->currentIndex() != kDynamic;
    for (QWidget* w : std::initializer_list<QWidget*>{ui_->Label_IpAddr, ui_->ED_IpAddr, ui_->Label_SubMask,
                                                      ui_->ED_SubMask, ui_->Label_DefGw, ui_->ED_DefGw})
        w->setVisible(manual);
}

void TFM_LanCfg::CB_IPFromChange() { FieldRule(); }

void TFM_LanCfg::BT_LanCfgCancelClick() { close(); }

// The device shows "no gateway" as 0.0.0.0; the page shows it as an empty field.
void TFM_LanCfg::EmptyNoGateway() {
    if (ui_->ED_DefGw->text() == kNoGateway) ui_->ED_DefGw->clear();
}

// Writes only what changed against LoadedIpSource: loaded static, chosen DHCP writes the source
// alone; loaded DHCP, chosen static writes the source, then the addresses; static to static writes
// the addresses alone. Clicks while a step list runs are ignored.
void TFM_LanCfg::BT_LanCfgOkClick() {
    const int chosen = ui_->CB_IPFrom->currentIndex();
    if (!source_ || !address_ || chosen < 0 || steps_->Running()) return;
    HvSteps& s = *steps_;
    if (chosen == kDynamic) {
        // Already on DHCP: nothing to write.
        if (LoadedIpSource == kDynamic) return EmptyNoGateway();
        s.Write(QStringLiteral("source"), *source_);
    } else {
        if (!CheckStatic()) return EmptyNoGateway();
        // The source goes first, so the device takes the addresses as static ones.
        if (LoadedIpSource != kStatic) s.Write(QStringLiteral("source"), *source_);
        s.Write(QStringLiteral("address"), *address_);
    }
    // On success the page's idea of the device's source follows the choice, so a second Save does
    // not write the source again; the gateway field is emptied whether the write worked or not.
    s.OnDone = [this, chosen](const HvSteps::Outcome& o) {
        if (o.ok) {
            LoadedIpSource = chosen;
            ShowActivateNote();
        }
        EmptyNoGateway();
    };
    s.Start();
}

bool TFM_LanCfg::CheckStatic() {
    const QString address = ui_->ED_IpAddr->text();
    const QString mask = ui_->ED_SubMask->text();
    const auto action = HvSaveChecks::EmptyAndFocusEdit;
    HvSaveChecks checks(this);
    checks
        .Require(HvInputChecks::IsValidIp(address), kWarning, QStringLiteral("Please input valid IP Address."),
                 ui_->ED_IpAddr, action)
        .Require([&] { return HvInputChecks::IsValidSubnetMask(mask); }, kWarning,
                 QStringLiteral("Please input valid Subnet Mask."), ui_->ED_SubMask, action);
    if (!checks) return false;
    if (ui_->ED_DefGw->text().isEmpty()) ui_->ED_DefGw->setText(kNoGateway);
    const QString gateway = ui_->ED_DefGw->text();
    const bool noGateway = gateway == kNoGateway;
    checks
        .Require(noGateway || HvInputChecks::IsValidIp(gateway), kWarning, QStringLiteral("Invalid gateway address !"),
                 ui_->ED_DefGw, action)
        .Require(
            [&] {
                return FirstNumber(address) < FirstNumber(mask) && HvInputChecks::IsUsableHostInSubnet(address, mask);
            },
            kWarning, QStringLiteral("Please input valid IP Address."), ui_->ED_IpAddr, action)
        // A gateway the device cannot reach on its own subnet would leave it unreachable
        // from every other network.
        .Require(
            [&] {
                return noGateway ||
                       (HvInputChecks::IsUsableHostInSubnet(gateway, mask) &&
                        HvInputChecks::NetworkOf(gateway, mask) == HvInputChecks::NetworkOf(address, mask));
            },
            kWarning, QStringLiteral("Invalid gateway address !"), ui_->ED_DefGw, action);
    return checks.Passed();
}

// The module keeps managing the address it was started with: the user learns that the
// device moves only after "Save and Activate", and where it will answer then.
void TFM_LanCfg::ShowActivateNote() {
    // Uses the choice just saved, and the module's own device address from DefaultDevice for the
    // address it keeps using.
    const QString where = ui_->CB_IPFrom->currentIndex() == kDynamic
                              ? QStringLiteral("takes its address from a DHCP server")
                              : QStringLiteral("answers at %1").arg(ui_->ED_IpAddr->text());
    ui_->LB_ActivateNote->setText(QStringLiteral("The device %1 only after \"Save and Activate\" (Configuration "
                                                 "menu). This module keeps talking to %2.")
                                      .arg(where, QString::fromStdString(DefaultDevice.Address)));
    ui_->LB_ActivateNote->setVisible(true);
}
