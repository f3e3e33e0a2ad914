#include "HvFileTransfer.h"

#include "HvDialogs.h"
#include "HvInputChecks.h"
#include "HvNetInterface.h"
#include "HvPage.h"
#include "HvSNMPRequest2Edits.h"
#include "HvStatusBar.h"
#include "HvTFTPMsg.h"
#include "HvTftpService.h"
#include "HvTftpVars.h"
#include "TMainForm.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>

HvFileTransfer::HvFileTransfer(HvPage* page, HvTftpService& tftp, const Controls& controls)
    : QObject(page), page_(page), tftp_(tftp), controls_(controls) {
    parameters_ = std::make_unique<HvSNMPRequest2Edits>(page);
    parameters_->Request.VarList = HvSNMPVarList(kTftpParameterVars, SVT_SV);
    parameters_->Asynchronous = 0;
    parameters_->Request.Timeout = 40000;
    parameters_->BindFormat(tftpServerIPAddress, QStringLiteral("%s"), controls_.server);
    parameters_->BindFormat(tftpRemoteFileName, QStringLiteral("%s"), controls_.remoteFile);

    command_ = std::make_unique<HvSNMPRequest2Edits>(page);
    command_->Request.VarList = HvSNMPVarList(kTftpCommandVars, SVT_SV);
    command_->Request.Timeout = 15000;
    command_->BindComboBox(0, controls_.command);
    command_->SetStatusControl(page->StatusBar);
    command_->OnSetDone = [this](HvSNMPRequest2Controls&, const HvSNMPError& e) {
        if (const auto done = OnCommandDone) done(e);
    };
    tftp_.OnProgress = [this](const HvTFTPMsg& msg) { OnTftp(msg); };
}

HvFileTransfer::~HvFileTransfer() { tftp_.OnProgress = nullptr; }

bool HvFileTransfer::FindLocalTftpAddress(QLineEdit* edit) {
    TMainForm* main = TMainForm::Current();
    if (!main) return false;
    const QString deviceNetwork = HvInputChecks::NetworkOf(main->IPAddressEdit->text(), main->SubMaskEdit->text());
    for (const HvNetInterface& i : ListNetInterfaces()) {
        const QString address = QString::fromStdString(i.Address);
        if (HvInputChecks::NetworkOf(address, QString::fromStdString(i.Netmask)) == deviceNetwork) {
            edit->setText(address);
            return true;
        }
    }
    QStringList subnetGateways;
    main->DiscoverPcAddresses(subnetGateways);
    const QString mask = QStringLiteral("255.255.255.0");
    const QString systemNetwork = HvInputChecks::NetworkOf(main->Ed_SysIpaddress->text(), mask);
    for (const QString& address : main->PcAddresses()) {
        if (HvInputChecks::NetworkOf(address, mask) == systemNetwork) {
            edit->setText(address.trimmed());
            return true;
        }
    }
    return false;
}

bool HvFileTransfer::Start(const QString& path, int mode, const char* command) {
    controls_.server->clear();
    if (!FindLocalTftpAddress(controls_.server)) return false;
    const qsizetype cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    if (cut < 0) {
        HvDialogs::Message(page_, QStringLiteral("Warning"), QStringLiteral("The file path is error."));
        return false;
    }
    fileName_ = path.mid(cut + 1);
    size_ = mode == HvTFTPMsg::ReadRequest ? QFileInfo(path).size() : -1;
    tftp_.Expect(path.left(cut), fileName_, mode);
    started_.start();

    controls_.server->setText(controls_.server->text().trimmed());
    controls_.remoteFile->setText(fileName_);
    parameters_->Set(1, 1, {}, nullptr);
    kTftpCommandOptions.SelectIn(*controls_.command, command);
    command_->Set(1, 1, {}, nullptr);
    return true;
}

void HvFileTransfer::OnTftp(const HvTFTPMsg& msg) {
    if (QString::fromStdString(msg.FileName) != fileName_) return;
    if (msg.Code == HvTFTPMsg::Transferring || msg.Code == HvTFTPMsg::Success) {
        const int percent = size_ > 0 ? int(std::min<qint64>(100, msg.TotalBytes * 100 / size_)) : -1;
        if (ProgressLabel) {
            QString text = percent < 0 ? QStringLiteral("%1 bytes").arg(msg.TotalBytes)
                                       : QStringLiteral("%1 bytes (%2%)").arg(msg.TotalBytes).arg(percent);
            if (percent >= 0 && msg.TotalBytes > 0 && msg.TotalBytes < size_) {
                const qint64 leftMs = started_.elapsed() * (size_ - msg.TotalBytes) / msg.TotalBytes;
                text += QStringLiteral(", about %1 s left").arg((leftMs + 999) / 1000);
            }
            ProgressLabel->setText(text);
        }
        if (OnProgress) OnProgress(msg.TotalBytes, percent);
    }
    if (msg.Code == HvTFTPMsg::Success || msg.Code < 0) {
        if (const auto end = OnTftpEnd) end(msg);
    }
}
