// SPDX-License-Identifier: GPL-3.0-or-later
#include "TFM_Information.h"

#include "HvInputChecks.h"
#include "HvSNMPRequest2Edits.h"
#include "HvSNMPVarDef.h"
#include "HvSaveChecks.h"
#include "HvStatusBar.h"
#include "HvTypingLimit.h"
#include "ui_TFM_Information.h"

namespace {
using namespace HvSyntax;
using namespace HvAccess;

// The system group, one request.
const HvSNMPVarDef kSystemVars[] = {
    {"1.3.6.1.2.1.1.1", "systemDescr", displaystr, readonly},
    {"1.3.6.1.2.1.1.2", "systemObjectID", objectid, readonly},
    {"1.3.6.1.2.1.1.3", "systemUpTime", timeticks, readonly},
    {"1.3.6.1.2.1.1.4", "systemContact", displaystr, readwrite},
    {"1.3.6.1.2.1.1.5", "systemName", displaystr, readwrite},
    {"1.3.6.1.2.1.1.6", "systemLocation", displaystr, readwrite},
    {},
};
// Each enumerator is the row position of the same name in kSystemVars, which ends in an empty
// entry. BindFormat uses these positions, so reordering the table means reordering this enum too.
enum SystemItem { systemDescr, systemObjectID, systemUpTime, systemContact, systemName, systemLocation };

// These two titles are handed to HvSaveChecks with each failed check: blank names and bad
// characters use kWarning, while lengths over the limit use kError.
const QString kWarning = QStringLiteral("Warning");
const QString kError = QStringLiteral("Error");
}  // namespace

TFM_Information::TFM_Information(QWidget* parent)
    : HvPage(parent, "FM_Information", QStringLiteral("Home \\ Information")),
      ui_(std::make_unique<Ui::FM_Information>()) {
    ui_->setupUi(this);
    UseFormStatusBar(ui_->StatusBar);
    OnClick(ui_->Btn_Re, &TFM_Information::Btn_ReClick);
    OnClick(ui_->Btn_Sa, &TFM_Information::Btn_SaClick);
    Guard([this] { FormCreate(); });
    // These typing limits equal the length checks in Btn_SaClick: 255 for contact, 32 for name and
    // location. A change to one limit needs the same change to the other.
    HvTypingLimit::Set(ui_->Ed_SC, 255);
    HvTypingLimit::Set(ui_->Ed_SN, 32);
    HvTypingLimit::Set(ui_->Ed_SL, 32);
}

TFM_Information::~TFM_Information() = default;

std::vector<const HvSNMPVarDef*> TFM_Information::VarTables() { return {kSystemVars}; }

void TFM_Information::FormCreate() {
    // One request covers the whole system group. The three read-only values are shown but never
    // written back, since only contact, name and location are readwrite.
    request_ = NewRequest(kSystemVars, SVT_SV, false);
    request_->Request.Timeout = 3000;
    const QString s = QStringLiteral("%s");
    request_->BindFormat(systemDescr, s, ui_->Ed_SD);
    request_->BindFormat(systemObjectID, s, ui_->Ed_SO);
    request_->BindFormat(systemUpTime, s, ui_->Ed_SU);
    request_->BindFormat(systemContact, s, ui_->Ed_SC);
    request_->BindFormat(systemName, s, ui_->Ed_SN);
    request_->BindFormat(systemLocation, s, ui_->Ed_SL);
    // SetOk is set now so every save reports "Save OK!". GetOk is left as it is until the user
    // first presses refresh.
    request_->SetStatusControl(StatusBar);
    request_->Texts.SetOk = QStringLiteral("Save OK!");
    // The first read fills all six edits, each with the same plain format.
    request_->Get();
}

void TFM_Information::Btn_ReClick() {
    // request_ stays null when FormCreate did not reach its creation, and then the button does
    // nothing.
    if (!request_) return;
    // Only a refresh the user asked for ends in the page's own text.
    request_->Texts.GetOk = QStringLiteral("Get OK!");
    request_->Get();
}

void TFM_Information::Btn_SaClick() {
    const QString name = ui_->Ed_SN->text();
    const QString location = ui_->Ed_SL->text();
    const QString contact = ui_->Ed_SC->text();
    // The save goes ahead only when the whole chain yields true. For example, a name of " AP" is
    // not blank and has 3 characters, so it passes the blank and length checks but fails the
    // leading-space check, and the focus can go to Ed_SN.
    const bool valid =
        HvSaveChecks(this)
            .Require(!name.isEmpty(), kWarning, QStringLiteral("The System Name field can not be blank!"), ui_->Ed_SN)
            .Require(contact.size() <= 255, kError, QStringLiteral("The Max Lengh of the SystemContact is 255."))
            .Require(name.size() <= 32, kError, QStringLiteral("The Max Lengh of the SystemName is 32."))
            .Require(location.size() <= 32, kError, QStringLiteral("The Max Lengh of the SystemLocation is 32."))
            .Require(!name.startsWith(u' '), kWarning,
                     QStringLiteral("The first character of System Name can not be blank!"), ui_->Ed_SN)
            .Require(!location.startsWith(u' '), kWarning,
                     QStringLiteral("The first character of Location can not be blank!"), ui_->Ed_SL)
            .Require(HvInputChecks::IsAsciiText(location), kWarning, QStringLiteral("Please input valid Location!"),
                     ui_->Ed_SL)
            .Require(HvInputChecks::IsAsciiText(name), kWarning, QStringLiteral("Please input valid System Name!"),
                     ui_->Ed_SN)
            .Require(HvInputChecks::IsAsciiText(contact), kWarning,
                     QStringLiteral("Please input valid System Contact!"), ui_->Ed_SC);
    if (!valid || !request_) return;
    // The write carries the current texts of the edits bound in FormCreate.
    request_->Set();
}
