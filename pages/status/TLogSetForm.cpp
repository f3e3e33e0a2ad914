// SPDX-License-Identifier: GPL-3.0-or-later
#include "TLogSetForm.h"

#include "HvException.h"
#include "HvInputChecks.h"
#include "HvMailCheck.h"
#include "HvOptionList.h"
#include "HvSNMPRequest2Edits.h"
#include "HvSNMPVarDef.h"
#include "HvSaveChecks.h"
#include "HvStatusBar.h"
#include "HvTypingLimit.h"
#include "ui_TLogSetForm.h"

namespace {
using namespace HvSyntax;
using namespace HvAccess;

// Each option list ends with a pair whose text is null, and the pairs give the value the device
// stores for each text shown.
const HvOptionPair kEnablePairs[] = {{0, "Disable"}, {1, "Enable"}, {0, nullptr}};
const HvOptionList kEnable(kEnablePairs);
const HvOptionPair kRemoteStatePairs[] = {{0, "disabled"}, {1, "enabled"}, {0, nullptr}};
const HvOptionList kRemoteState(kRemoteStatePairs);
// Provider values start at 1, while SavedServerIndex and the provider combo boxes use their
// position in the combo box.
const HvOptionPair kProviderPairs[] = {{1, "Internal"}, {2, "Gmail"}, {3, "Hotmail"}, {0, nullptr}};
const HvOptionList kProvider(kProviderPairs);

// Log classes and the remote syslog server.
const HvSNMPVarDef kLogVars[] = {
    {"1.3.6.1.4.1.171.10.37.35.5.4.1.0", "systemLogSystemLevel", integer, readwrite, &kEnable},
    {"1.3.6.1.4.1.171.10.37.35.5.4.2.0", "systemLogWirelessLevel", integer, readwrite, &kEnable},
    {"1.3.6.1.4.1.171.10.37.35.5.4.3.0", "systemLogNoticeLevel", integer, readwrite, &kEnable},
    {"1.3.6.1.4.1.171.10.37.35.5.4.9.0", "systemLogServerIPAddress", ipaddress, readwrite},
    {"1.3.6.1.4.1.171.10.37.35.5.4.8.0", "systemLogRemoteLogState", integer, readwrite, &kRemoteState},
    {},
};
// These enumerators are row positions in kLogVars and are passed to BindControl, BindFormat and
// VarList.Item. They must stay in the table's row order, not the order of the OIDs: the server
// address row comes before the remote state row here.
enum LogItem {
    systemLogSystemLevel,
    systemLogWirelessLevel,
    systemLogNoticeLevel,
    systemLogServerIPAddress,
    systemLogRemoteLogState
};
// SMTP account.
const HvSNMPVarDef kAccountVars[] = {
    {"1.3.6.1.4.1.171.10.37.35.4.9.5.0", "smtpAccountingName", displaystr, readwrite},
    {},
};
// Row position in kAccountVars, used for the binding and for switching the name in or out of a
// write.
enum AccountItem { smtpAccountingName };
// Sending schedule.
const HvSNMPVarDef kScheduleVars[] = {
    {"1.3.6.1.4.1.171.10.37.35.5.4.11.1.1.9.1", "emailNtfOnSchedule", displaystr, readwrite},
    {},
};
// Row position in kScheduleVars.
enum ScheduleItem { emailNtfOnSchedule };
// E-mail notification.
const HvSNMPVarDef kNotificationVars[] = {
    {"1.3.6.1.4.1.171.10.37.35.5.4.11.1.1.12.1", "emailNtfMailServerIndex", integer, readwrite, &kProvider},
    {"1.3.6.1.4.1.171.10.37.35.5.4.11.1.1.2.1", "emailNtfStatus", integer, readwrite, &kEnable},
    {"1.3.6.1.4.1.171.10.37.35.5.4.11.1.1.3.1", "emailNtfFromIPAddress", displaystr, readwrite},
    {"1.3.6.1.4.1.171.10.37.35.5.4.11.1.1.4.1", "emailNtfToIPAddress", displaystr, readwrite},
    {"1.3.6.1.4.1.171.10.37.35.5.4.11.1.1.5.1", "emailNtfServerIPAddress", ipaddress, readwrite},
    {"1.3.6.1.4.1.171.10.37.35.5.4.11.1.1.7.1", "emailNtfPassword", displaystr, readwrite},
    {"1.3.6.1.4.1.171.10.37.35.5.4.11.1.1.10.1", "emailNtfPort", integer, readwrite},
    {"1.3.6.1.4.1.171.10.37.35.5.4.11.1.1.6.1", "emailNtfAuthentication", integer, readwrite, &kEnable},
    {"1.3.6.1.4.1.171.10.37.35.5.4.11.1.1.11.1", "emailNtfSSL", integer, readwrite, &kEnable},
    {},
};
// Row positions in kNotificationVars, in table order. Bt_ApplyClick, CB_OutServerChange and
// SwitchBack change Access by these positions, so reordering the table without this enum writes
// the wrong variables.
enum NotificationItem {
    emailNtfMailServerIndex,
    emailNtfStatus,
    emailNtfFromIPAddress,
    emailNtfToIPAddress,
    emailNtfServerIPAddress,
    emailNtfPassword,
    emailNtfPort,
    emailNtfAuthentication,
    emailNtfSSL
};
// Provider switch: the same variable, written alone.
const HvSNMPVarDef kProviderSwitchVars[] = {
    {"1.3.6.1.4.1.171.10.37.35.5.4.11.1.1.12.1", "emailNtfMailServerIndex", integer, readwrite, &kProvider},
    {},
};
// A second request on the same variable as emailNtfMailServerIndex, so that a provider can be
// written without carrying any other notification field.
enum ProviderSwitchItem { emailNtfMailServerIndexSwitch };

// Message box titles passed to HvSaveChecks.
const QString kWarning = QStringLiteral("Warning");
const QString kError = QStringLiteral("Error");
// The address that means no server. Bt_ApplyClick puts it into an empty log server field, and
// choosing it turns remote logging off.
const QString kNoAddress = QStringLiteral("0.0.0.0");
}  // namespace

TLogSetForm::TLogSetForm(QWidget* parent)
    : HvPage(parent, "LogSetForm", QStringLiteral("Status \\ Log \\  Log Settings")),
      ui_(std::make_unique<Ui::LogSetForm>()) {
    // The widgets exist only after setupUi, so every binding and connection below must come after
    // it.
    ui_->setupUi(this);
    UseFormStatusBar(ui_->StatusBar);
    OnClick(ui_->Bt_Apply, &TLogSetForm::Bt_ApplyClick);
    OnClick(ui_->Bt_Cancel, &TLogSetForm::Bt_CancelClick);
    // A state the program sets runs the handler as a click would; a provider the program
    // selects does not.
    connect(ui_->CheckBox_EMNotifca, &QCheckBox::toggled, this,
            [this] { Guard([this] { CheckBox_EMNotifcaClick(); }); });
    // QComboBox::activated is emitted only for a user's choice. When SwitchBack sets the index, or
    // a read fills the box, the provider switch does not run again.
    connect(ui_->CB_OutServer, &QComboBox::activated, this, [this] { Guard([this] { CB_OutServerChange(); }); });
    // textEdited is emitted only for typing. Text that a read puts into the field leaves
    // passwordEdited_ as it is.
    connect(ui_->Ed_Password, &QLineEdit::textEdited, this, [this] { passwordEdited_ = true; });
    // The schedule list runs from 0 to 24 in half hours, 49 entries. For example, half 3 gives
    // "1.5" and half 48 gives "24".
    for (int half = 0; half <= 48; ++half)
        ui_->CB_Schedule->addItem(half % 2 ? QStringLiteral("%1.5").arg(half / 2) : QString::number(half / 2));
    // This runs after the list is filled, so that ReadAll can select the schedule entry by its
    // text.
    Guard([this] { FormCreate(); });
}

TLogSetForm::~TLogSetForm() = default;

std::vector<const HvSNMPVarDef*> TLogSetForm::VarTables() {
    return {kLogVars, kAccountVars, kScheduleVars, kNotificationVars, kProviderSwitchVars};
}

void TLogSetForm::FormCreate() {
    // The reads come first: the enabling below and the clearing of placeholder values both work on
    // what the device returned.
    ReadAll();
    // This is called directly because toggled is not emitted when the value read equals the box's
    // current state.
    CheckBox_EMNotifcaClick();
    HvTypingLimit::Set(ui_->Ed_LogServerIp, 15);
    HvTypingLimit::Set(ui_->Ed_MailServerIp, 15);
    HvTypingLimit::Set(ui_->Edt_FEail, 64);
    HvTypingLimit::Set(ui_->Ed_TMail, 64);
    HvTypingLimit::Set(ui_->Ed_UserName, 64);
    // The password and its confirmation share the 12-character limit, so a typed confirmation can
    // always match.
    HvTypingLimit::Set(ui_->Ed_Password, 12);
    HvTypingLimit::Set(ui_->Ed_Conpass, 12);
    EmptyIfShows(ui_->Ed_MailServerIp, "0.0.0.0");
    EmptyIfShows(ui_->Ed_LogServerIp, "0.0.0.0");
    EmptyIfShows(ui_->Ed_UserName, "admin");
}

void TLogSetForm::ReadAll() {
    // A framework error ends the reads quietly; the fields not reached keep their defaults.
    try {
        // Plain text format for the string bindings below.
        const QString s = QStringLiteral("%s");
        log_ = NewRequest(kLogVars, MVT_SV, true);
        log_->BindControl(systemLogSystemLevel, ui_->CheckBox_System);
        log_->BindControl(systemLogWirelessLevel, ui_->CheckBox_Wireless);
        log_->BindControl(systemLogNoticeLevel, ui_->CheckBox_Notice);
        log_->BindFormat(systemLogServerIPAddress, s, ui_->Ed_LogServerIp);
        log_->BindComboBox(systemLogRemoteLogState, ui_->CB_RemoteLogState);
        // Each Get fills the bound widgets from the device before the next request is built.
        log_->Get();

        account_ = NewRequest(kAccountVars, MVT_SV, true);
        account_->BindFormat(smtpAccountingName, s, ui_->Ed_UserName);
        account_->Get();

        schedule_ = NewRequest(kScheduleVars, MVT_SV, true);
        schedule_->Request.Timeout = 50000;
        schedule_->BindFormat(emailNtfOnSchedule, s, ui_->Ed_Schdule);
        schedule_->Get();
        // The schedule value arrives as text in Ed_Schdule. The combo box entry with the same
        // text, such as "7.5", is then selected, and Bt_ApplyClick copies the choice back before
        // writing.
        ui_->CB_Schedule->setCurrentText(ui_->Ed_Schdule->text());

        notification_ = NewRequest(kNotificationVars, MVT_SV, true);
        notification_->BindComboBox(emailNtfMailServerIndex, ui_->CB_OutServer);
        notification_->BindControl(emailNtfStatus, ui_->CheckBox_EMNotifca);
        notification_->BindFormat(emailNtfFromIPAddress, s, ui_->Edt_FEail);
        notification_->BindFormat(emailNtfToIPAddress, s, ui_->Ed_TMail);
        notification_->BindFormat(emailNtfServerIPAddress, s, ui_->Ed_MailServerIp);
        notification_->BindFormat(emailNtfPassword, s, ui_->Ed_Password);
        notification_->BindFormat(emailNtfPort, QStringLiteral("%u"), ui_->Ed_SntpPort);
        notification_->BindControl(emailNtfAuthentication, ui_->Cbk_Auth);
        notification_->BindControl(emailNtfSSL, ui_->Cbk_SSL);
        notification_->Get();
        // The notification read refills Ed_Password, so the confirmation is set to match and the
        // password counts as unedited.
        PasswordFilled();

        providerSwitch_ = NewRequest(kProviderSwitchVars, MVT_SV, true);
        // CB_OutServerSet is the widget the switch request writes from, kept apart from
        // CB_OutServer, which shows the user's choice.
        providerSwitch_->BindComboBox(emailNtfMailServerIndexSwitch, ui_->CB_OutServerSet);
        providerSwitch_->Get();
        // The provider the device has saved, which SwitchBack restores. If a read throws before
        // this line, it stays 0.
        SavedServerIndex = ui_->CB_OutServer->currentIndex();
    } catch (const HvException&) {}
}

void TLogSetForm::PasswordFilled() {
    ui_->Ed_Conpass->setText(ui_->Ed_Password->text());
    passwordEdited_ = false;
}

void TLogSetForm::EmptyIfShows(QLineEdit* edit, const char* text) {
    // Only an exact match is cleared; any other text stays.
    if (edit->text() == QLatin1String(text)) edit->clear();
}

void TLogSetForm::CheckBox_EMNotifcaClick() {
    const bool on = ui_->CheckBox_EMNotifca->isChecked();
    for (QWidget* w :
         std::initializer_list<QWidget*>{ui_->Ed_MailServerIp, ui_->Edt_FEail, ui_->Ed_TMail, ui_->Ed_UserName,
                                         ui_->Ed_Password, ui_->Ed_Conpass, ui_->Ed_SntpPort, ui_->CB_OutServer})
        w->setEnabled(on);
    // Authentication and SSL can be set only while the Internal provider is shown and notification
    // is on.
    const bool internal = ui_->CB_OutServer->currentText() == QLatin1String("Internal");
    ui_->Cbk_Auth->setEnabled(on && internal);
    ui_->Cbk_SSL->setEnabled(on && internal);
}

void TLogSetForm::CB_OutServerChange() {
    // If ReadAll stopped early, some requests were never built and nothing is switched.
    if (!notification_ || !providerSwitch_ || !account_) return;
    // The chosen provider is copied into the switch request's combo box so that Set writes it.
    ui_->CB_OutServerSet->setCurrentIndex(ui_->CB_OutServer->currentIndex());
    try {
        // When the device accepts the provider, the notification and account fields are read again
        // so they show that provider's values. A rejected write leaves the fields as they were.
        if (providerSwitch_->Set(false)) {
            // The check box keeps what the user chose.
            notification_->Request.VarList.Item(emailNtfStatus).Access = invalid;
            notification_->Get();
            account_->Get();
            PasswordFilled();
            EmptyIfShows(ui_->Ed_MailServerIp, "0.0.0.0");
            // A port of "0" is shown empty, as the addresses are.
            EmptyIfShows(ui_->Ed_SntpPort, "0");
        }
    } catch (const HvException&) {
        // The saved provider is restored on the device even when a read throws, and the exception
        // then goes on to the Guard around this handler.
        SwitchBack();
        throw;
    }
    // On success, or on a rejected write, the device is also switched back. Only the combo box
    // keeps the new choice until Bt_ApplyClick writes it.
    SwitchBack();
}

void TLogSetForm::SwitchBack() {
    const bool internal = ui_->CB_OutServer->currentText() == QLatin1String("Internal");
    ui_->Cbk_Auth->setEnabled(internal);
    ui_->Cbk_SSL->setEnabled(internal);
    // Back to the provider the device has saved, whatever the first write gave.
    notification_->Request.VarList.Item(emailNtfStatus).Access = readwrite;
    ui_->CB_OutServerSet->setCurrentIndex(SavedServerIndex);
    providerSwitch_->Set(false);
}

bool TLogSetForm::CheckMail(QLineEdit* edit, const QString& message) {
    // Builds its own check chain, so Bt_ApplyClick can run it through RequireOwnMessage. A wrong
    // address gives this warning and empties and focuses the field.
    return HvSaveChecks(this)
        .Require([&] { return IsValidMailAddress(edit->text()); }, kWarning, message, edit,
                 HvSaveChecks::EmptyAndFocusEdit)
        .Passed();
}

void TLogSetForm::Bt_ApplyClick() {
    // Without all four requests, built by a complete ReadAll, nothing is checked or written.
    if (!log_ || !account_ || !schedule_ || !notification_) return;
    if (ui_->Ed_LogServerIp->text().isEmpty()) ui_->Ed_LogServerIp->setText(kNoAddress);
    const QString logServer = ui_->Ed_LogServerIp->text();
    if (!HvSaveChecks(this).Require(logServer == kNoAddress || HvInputChecks::IsValidHostIp(logServer), kWarning,
                                    QStringLiteral("Please input valid IP Address."), ui_->Ed_LogServerIp,
                                    HvSaveChecks::EmptyAndFocusEdit))
        return;
    kRemoteState.SelectIn(*ui_->CB_RemoteLogState, logServer == kNoAddress ? "disabled" : "enabled");

    const bool notify = ui_->CheckBox_EMNotifca->isChecked();
    if (notify) {
        // The mail fields are checked only while notification is on. With it off, they are not
        // written either.
        if (ui_->Ed_MailServerIp->text().isEmpty()) ui_->Ed_MailServerIp->setText(kNoAddress);
        const QString user = ui_->Ed_UserName->text();
        const bool valid =
            HvSaveChecks(this)
                .Require([&] { return HvInputChecks::IsValidHostIp(ui_->Ed_MailServerIp->text()); }, kWarning,
                         QStringLiteral("Please input valid IP Address."), ui_->Ed_MailServerIp,
                         HvSaveChecks::EmptyAndFocusEdit)
                .Require(
                    [&] {
                        bool number = false;
                        const uint port = ui_->Ed_SntpPort->text().toUInt(&number);
                        // The port must parse as an unsigned number from 1 to 65535. "0", "abc"
                        // and "70000" all fail.
                        return number && port >= 1 && port <= 65535;
                    },
                    kWarning, QStringLiteral("Please input valid SMTP Port."), ui_->Ed_SntpPort,
                    HvSaveChecks::EmptyAndFocusEdit)
                .RequireOwnMessage(
                    [&] { return CheckMail(ui_->Edt_FEail, QStringLiteral("Wrong SMTP Sender format!")); })
                .RequireOwnMessage(
                    [&] { return CheckMail(ui_->Ed_TMail, QStringLiteral("Wrong SMTP Recipient format!")); })
                .Require(!user.isEmpty(), kWarning, QStringLiteral("The Name field can not be blank."),
                         ui_->Ed_UserName)
                .Require(!user.startsWith(u' '), kError, QStringLiteral("The first character can't be blank."),
                         ui_->Ed_UserName)
                .Require(ui_->Ed_Password->text() == ui_->Ed_Conpass->text(), kWarning,
                         QStringLiteral("Please input the confirm new password correctly!"), ui_->Ed_Conpass);
        // The first failed check has already shown its message, so nothing at all is written.
        if (!valid) return;
    }

    // Which variables the write carries.
    auto& items = notification_->Request.VarList;
    // With notification off, every notification field except the status is left out of the write.
    for (int item : {emailNtfMailServerIndex, emailNtfFromIPAddress, emailNtfToIPAddress, emailNtfServerIPAddress,
                     emailNtfPassword, emailNtfPort, emailNtfAuthentication, emailNtfSSL})
        items.Item(item).Access = notify ? readwrite : invalid;
    // The status is always written, so unticking the box turns notification off on the device.
    // This also resets any Access left by CB_OutServerChange.
    items.Item(emailNtfStatus).Access = readwrite;
    // A password the user did not type is not written, so the value read back is never sent again.
    if (!passwordEdited_) items.Item(emailNtfPassword).Access = invalid;
    // The account name goes out only with notification on.
    account_->Request.VarList.Item(smtpAccountingName).Access = notify ? readwrite : invalid;

    // The schedule is written from Ed_Schdule, the widget bound to it, so the combo box choice is
    // copied there first.
    ui_->Ed_Schdule->setText(ui_->CB_Schedule->currentText());

    // Every write is tried, whatever the ones before it gave.
    bool ok = log_->Set();
    const bool notificationOk = notification_->Set();
    ok = notificationOk && ok;
    ok = account_->Set() && ok;
    ok = schedule_->Set() && ok;
    // The edited flag is cleared only when the password actually went out and was accepted. After
    // a failure, the next save sends it again.
    if (notificationOk && notify && passwordEdited_) passwordEdited_ = false;
    if (ok) {
        StatusBar->SetSimpleText(QStringLiteral("Set Success!"));
        // After a successful save, the confirmation holds the password written.
        ui_->Ed_Conpass->setText(ui_->Ed_Password->text());
    } else {
        StatusBar->SetSimpleText(QStringLiteral("Set Error!"));
    }
    // The provider is saved only with notification on, because only then does the write carry it.
    // SwitchBack later returns the device to this index.
    if (notify) SavedServerIndex = ui_->CB_OutServer->currentIndex();
}

void TLogSetForm::Bt_CancelClick() { close(); }
