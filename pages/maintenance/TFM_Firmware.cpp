// SPDX-License-Identifier: GPL-3.0-or-later
#include "TFM_Firmware.h"

#include "HvDialogs.h"
#include "HvFileTransfer.h"
#include "HvMessages.h"
#include "HvPageTftpServer.h"
#include "HvSNMPError.h"
#include "HvSNMPRequest2Edits.h"
#include "HvSaveChecks.h"
#include "HvSslKeyRebootState.h"
#include "HvStatusBar.h"
#include "HvTFTPMsg.h"
#include "HvTftpVars.h"
#include "TFM_Waiting.h"
#include "ui_TFM_Firmware.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QScopeGuard>

namespace {
// The title of every refusal box on the page.
const QString kWarning = QStringLiteral("Warning");
const QString kOk = QStringLiteral("OK");

// A path ending in '/' or '\' names a folder, so "C:\fw\" is refused like an empty path.
bool EndsWithSeparator(const QString& path) { return path.endsWith(u'/') || path.endsWith(u'\\'); }
}  // namespace

TFM_Firmware::TFM_Firmware(QWidget* parent)
    : HvPage(parent, "FM_Firmware", QStringLiteral("Tools \\ Firmware & SSL")),
      ui_(std::make_unique<Ui::FM_Firmware>()) {
    ui_->setupUi(this);
    UseFormStatusBar(ui_->StatusBar);
    connect(ui_->Bt_Browse, &QPushButton::clicked, this, [this] {
        Guard([this] { Browse(ui_->Ed_UpgFile, QStringLiteral("Firmware bin files (*.bin);;All files (*.*)"), true); });
    });
    connect(ui_->Bt_Language, &QPushButton::clicked, this, [this] {
        Guard([this] {
            Browse(ui_->Ed_UpLanguageFile, QStringLiteral("Language bin files (*.bin);;All files (*.*)"), true);
        });
    });
    connect(ui_->Bt_CBrowse, &QPushButton::clicked, this, [this] {
        Guard([this] { Browse(ui_->EDT_Certificate, QStringLiteral("SSL files (*.pem);;All files (*.*)"), false); });
    });
    connect(ui_->Bt_KBrowse, &QPushButton::clicked, this, [this] {
        Guard([this] { Browse(ui_->EDT_Key, QStringLiteral("Key files (*.pem);;All files (*.*)"), false); });
    });
    // Each upload button starts its own status round and then the same Upload with its kind; kind_
    // later routes the device's answers.
    const std::pair<QAbstractButton*, Kind> uploads[] = {
        {ui_->Bt_OK, Firmware}, {ui_->Bt_CUpload, Certificate}, {ui_->Bt_KUpload, Key}, {ui_->Bt_Lpack, Language}};
    for (const auto& [button, kind] : uploads)
        connect(button, &QAbstractButton::clicked, this, [this, kind] {
            NewStatusRound();
            Guard([this, kind] { Upload(kind); });
        });
    Guard([this] { FormCreate(); });
    // Key controls start disabled and are enabled only after a certificate upload completes in
    // TransferCommandDone.
    EnableKey(false);
    // The state is 1 after a key update succeeded and 2 after a firmware or language restart, so
    // the reminder shows only while a key awaits a restart.
    if (SslKeyRebootState == 1)
        HvDialogs::Message(this, kWarning, QStringLiteral("Please reboot the device for update ssl key setting."));
}

// The transfer (a child widget) unhooks itself from the TFTP server, which must still exist.
TFM_Firmware::~TFM_Firmware() { delete transfer_; }

std::vector<const HvSNMPVarDef*> TFM_Firmware::VarTables() {
    return {kTftpParameterVars, kTftpCommandVars, kUpgradeCommandVars};
}

void TFM_Firmware::FormCreate() {
    tftp_ = std::make_unique<HvPageTftpServer>(this, 3000, 3);
    transfer_ = new HvFileTransfer(this, *tftp_, {ui_->Ed_TfpSrv, ui_->Ed_RemoteFile, ui_->CB_TfpCom});
    transfer_->ProgressLabel = ui_->LA_Progress;
    // The device answered the Get command; the next step, chosen by kind_, happens in
    // TransferCommandDone.
    transfer_->OnCommandDone = [this](const HvSNMPError& e) { Guard([this, e] { TransferCommandDone(e); }); };
    // Nothing was installed: the upload may simply be tried again.
    transfer_->OnCancelled = [this] { ButtonOf(kind_)->setEnabled(true); };
    upgrade_ = NewRequest(kUpgradeCommandVars, SVT_SV, false);
    upgrade_->Request.Timeout = 30000;
    upgrade_->BindComboBox(0, ui_->CB_UpgCom);
    // StatusBar2 receives the request's own status; UpgradeCommandDone copies it to the page's
    // status line.
    upgrade_->SetStatusControl(ui_->StatusBar2);
    upgrade_->OnSetDone = [this](HvSNMPRequest2Controls&, const HvSNMPError& e) {
        Guard([this, e] { UpgradeCommandDone(e); });
    };
}

QString TFM_Firmware::DescribeFile(const QString& path) {
    const QFileInfo info(path);
    // A path that is not an existing file gives an empty text, which clears the info label.
    if (!info.isFile()) return {};
    QString text = QStringLiteral("%1: %2 bytes, modified %3")
                       .arg(info.fileName(), QLocale::c().toString(info.size()),
                            info.lastModified().toString(QStringLiteral("yyyy-MM-dd hh:mm")));
    // An image names its kind and version on its first line.
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        // The first line is split on single spaces: "TARVO-IMAGE fw 2.1" adds ", fw version 2.1",
        // and extra words are ignored. A file that cannot be opened, or whose first word differs,
        // keeps only name, size and time.
        const QStringList header = QString::fromLatin1(file.readLine(128)).trimmed().split(u' ');
        if (header.size() >= 3 && header[0] == "TARVO-IMAGE")
            text += QStringLiteral(", %1 version %2").arg(header[1], header[2]);
    }
    return text;
}

QString TFM_Firmware::RefusalText(Kind kind, const QString& path, const HvSNMPError& e) {
    // The device names only its error: say which file it refused and what usually causes it.
    const QString name = QFileInfo(path).fileName();
    QString what, check;
    switch (kind) {
    case Firmware:
        what = QStringLiteral("firmware image");
        check = QStringLiteral(
            "that it is a firmware file (not a language pack), made for this model, and of a "
            "version the device accepts (not older than the running one)");
        break;
    case Language:
        what = QStringLiteral("language pack");
        check = QStringLiteral(
            "that it is a language file (not a firmware image), made for this model and for "
            "the firmware version it runs");
        break;
    case Certificate:
        what = QStringLiteral("certificate");
        check = QStringLiteral("that it is a PEM certificate file");
        break;
    case Key:
        what = QStringLiteral("key");
        check = QStringLiteral("that it is the PEM key file of the certificate installed before");
        break;
    }
    // When the device sends no text of its own, the message for its error code is used instead.
    const QString device = QString::fromStdString(e.Message.empty() ? MessageText(e.Code) : e.Message);
    return QStringLiteral("The device refused the %1 \"%2\": check %3. The device said: %4")
        .arg(what, name, check, device);
}

void TFM_Firmware::Browse(QLineEdit* edit, const QString& filter, bool alsoRemote) {
    const QString path = HvDialogs::Current().OpenFileName(this, {}, {}, filter);
    if (path.isEmpty()) return;
    edit->setText(path);
    // Firmware and language browsing also fill the remote file name, so the device is asked for
    // the chosen file's path.
    if (alsoRemote) ui_->Ed_RemoteFile->setText(path);
    ui_->LA_FileInfo->setText(DescribeFile(path));
}

// Any kind other than the three named ones maps to the firmware button; EditOf below does the same
// with the firmware field.
QAbstractButton* TFM_Firmware::ButtonOf(Kind kind) const {
    switch (kind) {
    case Certificate:
        return ui_->Bt_CUpload;
    case Key:
        return ui_->Bt_KUpload;
    case Language:
        return ui_->Bt_Lpack;
    default:
        return ui_->Bt_OK;
    }
}

QLineEdit* TFM_Firmware::EditOf(Kind kind) const {
    switch (kind) {
    case Certificate:
        return ui_->EDT_Certificate;
    case Key:
        return ui_->EDT_Key;
    case Language:
        return ui_->Ed_UpLanguageFile;
    default:
        return ui_->Ed_UpgFile;
    }
}

void TFM_Firmware::EnableKey(bool enabled) {
    for (QWidget* w : std::initializer_list<QWidget*>{ui_->EDT_Key, ui_->Bt_KBrowse, ui_->Bt_KUpload})
        w->setEnabled(enabled);
}

// Returns false after telling the user why; the caller keeps the button enabled through its scope
// guard.
bool TFM_Firmware::PathPasses(Kind kind, QLineEdit* edit) {
    const QString path = edit->text();
    const bool exists = QFileInfo(path).isFile();
    const auto refuse = [this](const QString& text) {
        HvDialogs::Message(this, kWarning, text);
        return false;
    };
    switch (kind) {
    case Firmware:
        if (path.isEmpty() || EndsWithSeparator(path))
            return refuse(QStringLiteral("Please put in the firmware file & path."));
        // contains is case-sensitive here, so "fw.bin" and "fw.tfp" pass while "FW.BIN" is
        // refused; the extension may stand anywhere in the path.
        if ((!path.contains(QStringLiteral(".tfp")) && !path.contains(QStringLiteral(".bin"))) || !exists)
            return refuse(QStringLiteral("Please put in valid firmware file & path."));
        break;
    case Certificate:
    case Key:
        if (path.isEmpty() || EndsWithSeparator(path)) return refuse(QStringLiteral("Empty file is not accepted!"));
        if (!path.contains(QStringLiteral(".pem"))) {
            refuse(QStringLiteral("File format error! Please try again."));
            // Only the wrong-extension case moves the focus to the field, after the message is
            // dismissed.
            HvSaveChecks::Focus(edit);
            return false;
        }
        if (!exists) return refuse(QStringLiteral("Please put in valid pem file & path."));
        break;
    case Language:
        if (path.isEmpty() || EndsWithSeparator(path)) return refuse(QStringLiteral("Empty file is not accepted!"));
        if (!exists) return refuse(QStringLiteral("Please put in valid Language file & path."));
        // Language files get no extension test, only that the file exists.
        break;
    }
    // A file the device cannot take is refused before the device is told about it.
    const qint64 size = QFileInfo(path).size();
    // Checked after the kind's own tests, so an empty or oversized file is reported only once its
    // path is otherwise acceptable.
    if (size == 0) return refuse(QStringLiteral("The file %1 is empty.").arg(QFileInfo(path).fileName()));
    if (size > kMaxFileSize)
        return refuse(QStringLiteral("The file %1 is too large (%2 bytes); the device takes at most %3 bytes.")
                          .arg(QFileInfo(path).fileName())
                          .arg(size)
                          .arg(kMaxFileSize));
    return true;
}

void TFM_Firmware::Upload(Kind kind) {
    if (!transfer_ || !upgrade_) return;
    QAbstractButton* button = ButtonOf(kind);
    QLineEdit* edit = EditOf(kind);
    button->setEnabled(false);
    // Remembered for the callbacks, which know only that some transfer answered.
    kind_ = kind;
    bool started = false;
    // Stopped before the transfer command (a check, no PC address, no TFTP service): the
    // button is usable again.
    const auto reenable = qScopeGuard([&] {
        if (!started) button->setEnabled(true);
    });
    if (!PathPasses(kind, edit)) return;
    const QString path = edit->text();
    ui_->LA_FileInfo->setText(DescribeFile(path));
    started = transfer_->Start(path, HvTFTPMsg::ReadRequest, "Get");
    // A started firmware or language upload has its button enabled again at once, while a
    // certificate or key button stays disabled until the device answers.
    if (started && (kind == Firmware || kind == Language)) {
        ui_->Ed_RemoteFile->setText(path);
        button->setEnabled(true);
    }
}

void TFM_Firmware::TransferCommandDone(const HvSNMPError& e) {
    if (e.Code != 0) {
        HvDialogs::Message(this, kWarning, QStringLiteral("Can't Perform Operation,Please try again!"));
        // The upload that failed may be tried again, a key without a new certificate too.
        ButtonOf(kind_)->setEnabled(true);
        return;
    }
    switch (kind_) {
    case Firmware:
    case Language: {
        const bool firmware = kind_ == Firmware;
        // The page is disabled during the fixed wait so no other upload can start.
        setEnabled(false);
        TFM_Waiting::Run(
            this, 5, {}, {},
            firmware ? QStringLiteral("Loading firmware file...") : QStringLiteral("Loading language file..."));
        setEnabled(true);
        // Language packs are installed through the same "Firmwareupdate" command as firmware.
        kUpgradeCommandOptions.SelectIn(*ui_->CB_UpgCom, "Firmwareupdate");
        upgrading_ = true;
        progress_ = TFM_Waiting::ShowProgress(this,
                                              firmware ? QStringLiteral("Updating firmware file now...")
                                                       : QStringLiteral("Updating Language Pack now..."),
                                              QStringLiteral("Please DO NOT POWER OFF the device !"));
        upgrade_->Set();
        break;
    }
    case Certificate:
    case Key: {
        const bool certificate = kind_ == Certificate;
        kUpgradeCommandOptions.SelectIn(*ui_->CB_UpgCom, certificate ? "certificateFileUpdate" : "keyFileUpdate");
        // Cleared so that UpgradeCommandDone treats this answer as a certificate or key result,
        // not as the start of a restart.
        upgrading_ = false;
        upgrade_->Set();
        setEnabled(false);
        TFM_Waiting::Run(this, 5, {}, {}, QStringLiteral("Loading pem file..."));
        setEnabled(true);
        if (certificate) ui_->Bt_CUpload->setEnabled(true);
        // After a certificate the key controls are enabled; after a key they are disabled again,
        // so a second key needs another certificate.
        EnableKey(certificate);
        break;
    }
    }
}

void TFM_Firmware::UpgradeCommandDone(const HvSNMPError& e) {
    // The upgrade request reports into the hidden line; the page's line shows the outcome.
    StatusBar->SetSimpleText(ui_->StatusBar2->SimpleText());
    if (e.Code != 0) {
        // Replaces the copied status with a text naming the refused file and what to check.
        StatusBar->SetSimpleText(RefusalText(kind_, transfer_->FileName(), e));
        if (upgrading_) {
            upgrading_ = false;
            progress_.reset();
        }
        return;
    }
    if (upgrading_) {
        progress_.reset();
        kUpgradeCommandOptions.SelectIn(*ui_->CB_UpgCom, "Reboot");
        // Cleared before the Reboot is sent, so the Reboot's own answer does not start another
        // restart: its success matches neither branch below, and its error only sets the status
        // text.
        upgrading_ = false;
        const Kind kind = kind_;
        upgrade_->Set();
        setEnabled(false);
        TFM_Waiting::Run(this, 60, {}, {}, QStringLiteral("Device is restarting..."));
        HvDialogs::Message(this, kOk,
                           kind == Firmware ? QStringLiteral("Update firmware success!")
                                            : QStringLiteral("Update language file success!"));
        setEnabled(true);
        // Marks that a restart has happened, so the constructor's key reminder no longer shows.
        SslKeyRebootState = 2;
        return;
    }
    // The combo test makes sure this answer belongs to the certificate command and not to some
    // later command.
    if (kind_ == Certificate && ui_->CB_UpgCom->currentText() == "certificateFileUpdate") {
        HvDialogs::Message(this, kOk, QStringLiteral("Update SSL success!"));
        ui_->EDT_Certificate->clear();
    } else if (kind_ == Key && ui_->CB_UpgCom->currentText() == "keyFileUpdate") {
        ui_->EDT_Key->clear();
        // Makes the constructor remind the user to restart the device the next time the page
        // opens.
        SslKeyRebootState = 1;
        HvDialogs::Message(this, kOk,
                           QStringLiteral("Update KEY success!Please reboot the device for update ssl key setting."));
    }
}
