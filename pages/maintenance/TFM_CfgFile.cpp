// SPDX-License-Identifier: GPL-3.0-or-later
#include "TFM_CfgFile.h"

#include "HvDialogs.h"
#include "HvFileTransfer.h"
#include "HvPageTftpServer.h"
#include "HvSNMPError.h"
#include "HvSNMPRequest2Edits.h"
#include "HvStatusBar.h"
#include "HvTFTPMsg.h"
#include "HvTftpVars.h"
#include "TFM_Waiting.h"
#include "ui_TFM_CfgFile.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>

#include <algorithm>

namespace {
// Used by both the open and the save dialog, so both offer the same two choices.
const QString kFilter = QStringLiteral(".dcf document (*.dcf);;All Files (*)");
// Shown when a save's Put fails and when the device refuses any upgrade command other than
// "Reboot", so an update refused at "Configsave" gets the same text.
const QString kFailed = QStringLiteral("Fail to save the configuration file!");
}  // namespace

TFM_CfgFile::TFM_CfgFile(QWidget* parent)
    : HvPage(parent, "FM_CfgFile", QStringLiteral("Tools \\ Configuration File")),
      ui_(std::make_unique<Ui::FM_CfgFile>()) {
    ui_->setupUi(this);
    UseFormStatusBar(ui_->StatusBar);
    OnClick(ui_->Bt_Browse, &TFM_CfgFile::Bt_BrowseClick);
    OnClick(ui_->Bt_SavBrw, &TFM_CfgFile::Bt_SavBrwClick);
    OnClick(ui_->Bt_OK, &TFM_CfgFile::Bt_OKClick);
    OnClick(ui_->Bt_Upload, &TFM_CfgFile::Bt_UploadClick);
    // The save path can come only from the save dialog; giving the field the button colour shows
    // it cannot be typed into.
    ui_->Ed_SaveFile->setReadOnly(true);
    QPalette face = ui_->Ed_SaveFile->palette();
    face.setColor(QPalette::Base, face.color(QPalette::Button));
    ui_->Ed_SaveFile->setPalette(face);
    // If setup fails inside Guard before transfer_ is made, transfer_ stays null and the update
    // and save buttons return at once.
    Guard([this] { FormCreate(); });
}

// The transfer (a child widget) unhooks itself from the TFTP server, which must still exist.
TFM_CfgFile::~TFM_CfgFile() { delete transfer_; }

std::vector<const HvSNMPVarDef*> TFM_CfgFile::VarTables() {
    return {kTftpParameterVars, kUpgradeCommandVars, kTftpCommandVars};
}

void TFM_CfgFile::FormCreate() {
    tftp_ = std::make_unique<HvPageTftpServer>(this, 300, 3);
    // Parented to the page but deleted in the destructor body, so it goes before tftp_ and the
    // other members are destroyed.
    transfer_ = new HvFileTransfer(this, *tftp_, {ui_->Ed_TfpSrv, ui_->Ed_RemoteFile, ui_->CB_TfpCom});
    transfer_->Parameters().Request.Timeout = 10000;
    transfer_->Command().Request.Timeout = 10000;
    transfer_->ProgressLabel = ui_->LA_Progress;
    // Fires when the device answers the Get or Put transfer command; only a save acts on it.
    transfer_->OnCommandDone = [this](const HvSNMPError& e) { TransferCommandDone(e); };
    transfer_->OnCancelled = [this] { Guard([this] { TransferCancelled(); }); };
    // One request sends every upgrade command: the caller selects an option in CB_UpgCom, which is
    // bound to its first variable, then calls Set, and UpgradeCommandDone reads the combo back to
    // know which command answered.
    upgrade_ = NewRequest(kUpgradeCommandVars, SVT_SV, false);
    upgrade_->Request.Timeout = 30000;
    upgrade_->BindComboBox(0, ui_->CB_UpgCom);
    upgrade_->SetStatusControl(StatusBar);
    upgrade_->OnSetDone = [this](HvSNMPRequest2Controls&, const HvSNMPError& e) {
        Guard([this, e] { UpgradeCommandDone(e); });
    };
}

void TFM_CfgFile::Bt_BrowseClick() {
    const QString path = HvDialogs::Current().OpenFileName(this, {}, {}, kFilter);
    if (path.isEmpty()) return;
    ui_->Ed_SaveFile->clear();
    ui_->Ed_UpgFile->setText(path);
}

void TFM_CfgFile::Bt_SavBrwClick() {
    QString path = HvDialogs::Current().SaveFileName(this, {}, {}, kFilter);
    if (path.isEmpty()) return;
    ui_->Ed_SaveFile->setText(path);
}

void TFM_CfgFile::OpenProgress() {
    progress_ = TFM_Waiting::ShowProgress(this, QStringLiteral("Please wait..."),
                                          QStringLiteral("The settings are saving now."));
}

void TFM_CfgFile::CloseProgress() { progress_.reset(); }

// Update: the device fetches the file, applies it ("Configsave") and restarts.
void TFM_CfgFile::Bt_OKClick() {
    if (!transfer_) return;
    const QString path = ui_->Ed_UpgFile->text();
    if (path.isEmpty()) {
        HvDialogs::Message(this, QStringLiteral("Warning"), QStringLiteral("Empty file is not accepted."));
        return;
    }
    // The extension test looks for ".DCF" anywhere in the upper-cased path, so "old.dcf.bak"
    // passes while "cfg.txt" is refused.
    if (!QFileInfo(path).isFile() || !path.toUpper().contains(QStringLiteral(".DCF"))) {
        HvDialogs::Message(this, QStringLiteral("Warning"), QStringLiteral("File format error! Please try again!"));
        return;
    }
    // Cleared first so that TransferCommandDone ignores the answer to this update's Get.
    saving_ = false;
    OpenProgress();
    updating_ = true;
    // "Configsave" is sent as soon as the Get command starts, without waiting for its answer; the
    // update then follows Configsave's answer in UpgradeCommandDone.
    if (!Start(path, HvTFTPMsg::ReadRequest, "Get")) return;
    kUpgradeCommandOptions.SelectIn(*ui_->CB_UpgCom, "Configsave");
    upgrade_->Set();
}

// Save: the device stores its configuration as the chosen file (".dcf" added when the name
// has none) and completes with "configSetting".
void TFM_CfgFile::Bt_UploadClick() {
    if (!transfer_) return;
    const QString chosen = ui_->Ed_SaveFile->text();
    if (chosen.isEmpty()) {
        HvDialogs::Message(this, QStringLiteral("Warning"), QStringLiteral("Empty file is not accepted."));
        return;
    }
    QString path = chosen;
    // lastIndexOf gives -1 when there is no separator, so cut + 1 is 0 and the whole text is the
    // name. For "C:\cfg\backup" the name is "backup" and the path becomes "C:\cfg\backup.dcf";
    // "D:\x.dcf\a" also gets ".dcf", since only the name is tested.
    const qsizetype cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    if (!path.mid(cut + 1).toUpper().contains(QStringLiteral(".DCF"))) path += QStringLiteral(".dcf");
    OpenProgress();
    saving_ = true;
    savedAs_ = path;
    // The result is not needed here: Start already undoes the progress note and flags when nothing
    // started, and a started Put continues in TransferCommandDone.
    Start(path, HvTFTPMsg::WriteRequest, "Put");
}

// A transfer that stops before its command (no PC address, no TFTP service) leaves nothing
// running: the progress note goes and the page is usable again.
bool TFM_CfgFile::Start(const QString& path, int mode, const char* command) {
    bool started = false;
    // The guard also runs if transfer_->Start throws, since started is still false then, so no
    // exit leaves the flags set or the progress note open.
    const auto end = qScopeGuard([&] {
        if (started) return;
        updating_ = saving_ = false;
        CloseProgress();
    });
    started = transfer_->Start(path, mode, command);
    return started;
}

void TFM_CfgFile::TransferCommandDone(const HvSNMPError& e) {
    if (!saving_) return;  // the "Get" of an update: its "Configsave" answers
    // The device could not write its configuration to the PC, so "configSetting" is never sent.
    if (e.Code != 0) {
        saving_ = false;
        CloseProgress();
        HvDialogs::Message(this, QStringLiteral("ERROR"), kFailed);
        return;
    }
    // The second step of a save; its successful answer is what UpgradeCommandDone reports as
    // "Saved as".
    kUpgradeCommandOptions.SelectIn(*ui_->CB_UpgCom, "configSetting");
    upgrade_->Set();
}

// The device was told "Configsave" along with the fetch; with nothing fetched it refuses it,
// and that answer, not news after a cancel, ends the update quietly.
void TFM_CfgFile::TransferCancelled() {
    saving_ = false;
    if (updating_ && upgrade_->Busy) {
        cancelled_ = true;
        // The refusal that will come is expected, so its error box is suppressed;
        // UpgradeCommandDone turns it back on and shows the cancelled text.
        upgrade_->ErrorBox = false;
        return;
    }
    updating_ = false;
    CloseProgress();
}

void TFM_CfgFile::UpgradeCommandDone(const HvSNMPError& e) {
    if (cancelled_) {
        cancelled_ = updating_ = false;
        upgrade_->ErrorBox = true;
        CloseProgress();
        StatusBar->SetSimpleText(HvFileTransfer::CancelledText);
        return;
    }
    // The combo still holds the last command sent, which tells this answer apart: "Configsave",
    // "Reboot" or "configSetting".
    const QString command = ui_->CB_UpgCom->currentText();
    if (e.Code != 0) {
        const bool reboot = command == "Reboot";
        updating_ = saving_ = false;
        CloseProgress();
        // A restart the device does not confirm is most often one already under way.
        if (!reboot) HvDialogs::Message(this, QStringLiteral("ERROR"), kFailed);
        return;
    }
    if (updating_ && command == "Configsave") {
        CloseProgress();
        TFM_Waiting::Run(this, 10, {}, {}, QStringLiteral("Updating config file..."));
        kUpgradeCommandOptions.SelectIn(*ui_->CB_UpgCom, "Reboot");
        // The Reboot's own answer comes back into this method with updating_ already false: a
        // success matches neither branch below, and an error is silent because of the reboot test
        // above.
        upgrade_->Set();
        updating_ = false;
        TFM_Waiting::Run(this, 60, {}, {}, QStringLiteral("Device is restarting..."));
        HvDialogs::Message(this, QStringLiteral("OK"), QStringLiteral("The configuration file update successfully!"));
        setEnabled(true);
    } else if (saving_ && command == "configSetting") {
        CloseProgress();
        saving_ = false;
        StatusBar->SetSimpleText(QStringLiteral("Saved as %1").arg(QDir::toNativeSeparators(savedAs_)));
        HvDialogs::Message(this, QStringLiteral("OK"), QStringLiteral("The configuration file saved successfully!"));
        setEnabled(true);
    }
}
