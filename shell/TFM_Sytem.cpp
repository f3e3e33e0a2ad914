// SPDX-License-Identifier: GPL-3.0-or-later
#include "TFM_Sytem.h"

#include "HvDialogs.h"
#include "HvOptionList.h"
#include "HvRebootOptions.h"
#include "HvSNMPRequest2Edits.h"
#include "HvSNMPVarDef.h"
#include "HvSslKeyRebootState.h"
#include "HvStatusBar.h"
#include "TFM_Waiting.h"
#include "ui_TFM_Sytem.h"

namespace {
using namespace HvSyntax;
using namespace HvAccess;

// Value 0 "nothing" is the idle state of each command.
const HvOptionPair kResetPairs[] = {{0, "nothing"}, {1, "reset"}, {0, nullptr}};
const HvOptionList kResetOptions(kResetPairs);
const HvOptionPair kClearPairs[] = {{0, "nothing"}, {1, "clear"}, {0, nullptr}};
const HvOptionList kClearOptions(kClearPairs);

// The three commands, one request; each command writes only its own item.
const HvSNMPVarDef kSystemVars[] = {
    {"1.3.6.1.4.1.171.10.37.35.4.2.1", "deviceRestart", integer, readwrite, &kRebootOptions},
    {"1.3.6.1.4.1.171.10.37.35.4.2.2", "deviceFactoryDefault", integer, readwrite, &kResetOptions},
    {"1.3.6.1.4.1.171.10.37.35.4.2.5", "languagePackClear", integer, readwrite, &kClearOptions},
    {},
};
// Indices into kSystemVars, in its order; Prepare loops from the first to the last.
enum SystemItem { deviceRestart, deviceFactoryDefault, languagePackClear };

const QString kRebooting = QStringLiteral("System is rebooting, please waiting.....");
}  // namespace

TFM_Sytem::TFM_Sytem(QWidget* parent)
    : HvPage(parent, "FM_Sytem", QStringLiteral("Tools \\ System Settings")), ui_(std::make_unique<Ui::FM_Sytem>()) {
    ui_->setupUi(this);
    UseFormStatusBar(ui_->StatusBar);
    OnClick(ui_->Button1, &TFM_Sytem::Button1Click);
    OnClick(ui_->Button2, &TFM_Sytem::Button2Click);
    OnClick(ui_->Bt_LanguageClear, &TFM_Sytem::Bt_LanguageClearClick);
    // Built inside Guard, so a framework failure here shows in the status line and leaves request_
    // null; Prepare then returns false and every button does nothing.
    Guard([this] {
        // Synchronous: Set waits for the answer, with input blocked, for up to ten seconds.
        request_ = NewRequest(kSystemVars, SVT_SV, true);
        request_->SetStatusControl(StatusBar);
        request_->BindComboBox(deviceRestart, ui_->CB_Restart);
        request_->BindComboBox(deviceFactoryDefault, ui_->CB_Restore);
        request_->BindComboBox(languagePackClear, ui_->Cbox_LanguagePack);
    });
}

TFM_Sytem::~TFM_Sytem() = default;

std::vector<const HvSNMPVarDef*> TFM_Sytem::VarTables() { return {kSystemVars}; }

bool TFM_Sytem::Prepare(int item, QComboBox* combo, const char* choice, const QString& question) {
    if (!request_) return false;
    // findText gives -1 when the choice is missing, which leaves the combo without a selection.
    combo->setCurrentIndex(combo->findText(QString::fromLatin1(choice)));
    // Every click sets all three items anew, so only the chosen command is written and an earlier
    // click's access does not carry over.
    for (int i = deviceRestart; i <= languagePackClear; ++i)
        request_->Request.VarList.Item(i).Access = i == item ? readwrite : invalid;
    // Asked after the combo and access are set; a cancelled question leaves them as set.
    return HvDialogs::Confirm(this, QStringLiteral("Warning"), question);
}

// A restart or reset the device refused (reported in the status line) has nothing to wait for.
void TFM_Sytem::Button1Click() {
    // A refused or failed Set stops here, before the waiting dialog.
    if (!Prepare(deviceRestart, ui_->CB_Restart, "reboot", QStringLiteral("Device will reboot, continue?")) ||
        !request_->Set())
        return;
    TFM_Waiting::Run(this, 60, kRebooting, {}, {});
    // Set only after the waiting dialog has closed.
    SslKeyRebootState = 2;
}

void TFM_Sytem::Button2Click() {
    if (!Prepare(deviceFactoryDefault, ui_->CB_Restore, "reset",
                 QStringLiteral("Restore to Factory Default Settings?")) ||
        !request_->Set())
        return;
    // A factory reset leaves SslKeyRebootState unchanged.
    TFM_Waiting::Run(this, 60, kRebooting + u'!', {}, QStringLiteral("The system IP will be 192.168.0.50 !"));
}

void TFM_Sytem::Bt_LanguageClearClick() {
    // No waiting dialog here; the outcome shows only in the status line.
    if (Prepare(languagePackClear, ui_->Cbox_LanguagePack, "clear", QStringLiteral("Clear the language pack ?")))
        request_->Set();
}
