// SPDX-License-Identifier: GPL-3.0-or-later
#include "HvFileTransfer.h"

#include "HvAccessible.h"
#include "HvDialogs.h"
#include "HvInputChecks.h"
#include "HvNetInterface.h"
#include "HvPage.h"
#include "HvSNMPRequest2Edits.h"
#include "HvStatusBar.h"
#include "HvTFTPMsg.h"
#include "HvTftpService.h"
#include "HvTftpVars.h"
#include "HvUserDirs.h"
#include "TMainForm.h"

#include "HvSNMPError.h"
#include "TFM_Waiting.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>

#include <algorithm>
#include <bit>

const QString HvFileTransfer::CancelledText = QStringLiteral("Transfer cancelled.");

namespace {

// The box layout below `layout` that holds w, and w's place in it.
QBoxLayout* BoxHolding(QLayout* layout, const QWidget* w, int& index) {
    if (!layout) return nullptr;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (item->widget() == w) {
            index = i;
            return qobject_cast<QBoxLayout*>(layout);
        }
        if (QBoxLayout* inner = BoxHolding(item->layout(), w, index)) return inner;
    }
    return nullptr;
}

}  // namespace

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
    command_->OnSetDone = [this](HvSNMPRequest2Controls&, const HvSNMPError& e) { OnCommand(e); };
    tftp_.OnProgress = [this](const HvTFTPMsg& msg) { OnTftp(msg); };
}

HvFileTransfer::~HvFileTransfer() { tftp_.OnProgress = nullptr; }

namespace {

// The prefix length of a dotted netmask.
int PrefixOf(const QString& mask) {
    int bits = 0;
    for (const QString& part : mask.split(u'.'))
        bits += std::popcount(unsigned(part.toUInt()) & 0xFFu);
    return bits;
}

// This PC's IPv4 addresses with their prefix lengths ("10.0.2.15/24").
QStringList PcNetworks() {
    QStringList networks;
    for (const HvNetInterface& i : ListNetInterfaces(64)) {
        const QString mask = QString::fromStdString(i.Netmask);
        networks << QString::fromStdString(i.Address) + u'/' + QString::number(PrefixOf(mask));
    }
    return networks;
}

// The PC address chosen for each device, in the per-user folder.
QSettings ChosenAddresses() {
    return QSettings(HvUserDirs::LogDirectory() + QStringLiteral("/pc-addresses.ini"), QSettings::IniFormat);
}

QString DeviceKey(const TMainForm& main) { return QStringLiteral("Device/") + main.AgentAddressText; }

}  // namespace

QString HvFileTransfer::OffNetworksText() {
    const TMainForm* main = TMainForm::Current();
    if (!main) return {};
    const QString device = main->IPAddressEdit->text() + u'/' + QString::number(PrefixOf(main->SubMaskEdit->text()));
    return QStringLiteral(
               "The device %1 is on none of this PC's networks (%2): the device could not reach this "
               "PC's TFTP service.")
        .arg(device, PcNetworks().join(QStringLiteral(", ")));
}

bool HvFileTransfer::FindLocalTftpAddress(QLineEdit* edit, HvPage* page) {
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
    // Routed: the address the user chose for this device, while the PC still has it.
    QStringList addresses;
    for (const QString& network : PcNetworks())
        addresses << network.section(u'/', 0, 0);
    const QString chosen = ChosenAddresses().value(DeviceKey(*main)).toString();
    if (!chosen.isEmpty() && addresses.contains(chosen)) {
        edit->setText(chosen);
        return true;
    }
    if (!page) return false;
    const QString text = OffNetworksText();
    page->StatusBar->SetSimpleText(text);
    const QString choice = HvDialogs::Current().ChooseItem(
        page, QStringLiteral("PC address for the device"),
        text + QStringLiteral("\n\nWhen a router connects the device to this PC, choose the address of this PC the "
                              "device is to reach:"),
        addresses);
    if (choice.isEmpty()) return false;
    ChosenAddresses().setValue(DeviceKey(*main), choice);
    edit->setText(choice);
    return true;
}

bool HvFileTransfer::Start(const QString& path, int mode, const char* command) {
    // A transfer's outcome is news of its own, whatever the page said before.
    page_->NewStatusRound();
    controls_.server->clear();
    if (!FindLocalTftpAddress(controls_.server, page_)) return false;
    const qsizetype cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    if (cut < 0) {
        HvDialogs::Message(page_, QStringLiteral("Warning"), QStringLiteral("The file path is error."));
        return false;
    }
    fileName_ = path.mid(cut + 1);
    size_ = mode == HvTFTPMsg::ReadRequest ? QFileInfo(path).size() : -1;
    tftp_.Expect(path.left(cut), fileName_, mode);
    started_.start();
    mode_ = mode;
    answer_.reset();
    ended_ = false;
    state_ = State::Moving;
    ShowCancel();

    controls_.server->setText(controls_.server->text().trimmed());
    controls_.remoteFile->setText(fileName_);
    parameters_->Set(1, 1, {}, nullptr);
    kTftpCommandOptions.SelectIn(*controls_.command, command);
    command_->Set(1, 1, {}, nullptr);
    // Refused before it went out (and reported): nothing moves.
    if (!command_->Busy && state_ == State::Moving) {
        state_ = State::Idle;
        ShowCancel();
    }
    return true;
}

bool HvFileTransfer::Cancel() {
    if (state_ != State::Moving) return false;
    state_ = State::Cancelling;
    // The device's failure to answer is the cancel's doing, not news for a message box.
    errorBox_ = command_->ErrorBox;
    command_->ErrorBox = false;
    ShowCancel();
    // The end may be reported at once, from in here.
    tftp_.Cancel(fileName_, mode_);
    return true;
}

void HvFileTransfer::ShowCancel() {
    const bool can = CanCancel();
    if (!cancelButton_ && ProgressLabel && can) {
        int index = 0;
        QWidget* holder = ProgressLabel->parentWidget();
        if (QBoxLayout* box = holder ? BoxHolding(holder->layout(), ProgressLabel, index) : nullptr) {
            auto* button = new QPushButton(QStringLiteral("Cancel"), holder);
            button->setObjectName(QStringLiteral("Bt_CancelTransfer"));
            button->setAutoDefault(false);
            box->insertWidget(index + 1, button, 0, Qt::AlignLeft);
            connect(button, &QPushButton::clicked, this, [this] { Cancel(); });
            cancelButton_ = button;
            HvAccessible::AssignMnemonics(holder->window());
        }
    }
    if (cancelButton_) cancelButton_->setVisible(can);
    // A progress note disables the page, so it carries a button of its own.
    for (TFM_Waiting* note : page_->findChildren<TFM_Waiting*>(Qt::FindDirectChildrenOnly)) {
        if (can && note->isVisible())
            note->OfferCancel([this] { Cancel(); });
        else if (!can)
            note->WithdrawCancel();
    }
}

void HvFileTransfer::OnCommand(const HvSNMPError& e) {
    switch (state_) {
    case State::Cancelling:
        // The TFTP side's end decides whether the transfer was cancelled or had completed.
        answer_ = std::make_unique<HvSNMPError>(e);
        return;
    case State::Ending:
        answer_ = std::make_unique<HvSNMPError>(e);
        EndCancelled();
        return;
    case State::Moving:
        // The device has finished with the file, one way or the other.
        state_ = State::Idle;
        ShowCancel();
        break;
    case State::Idle:
        break;
    }
    if (const auto done = OnCommandDone) done(e);
}

void HvFileTransfer::TftpEnded(bool cancelled) {
    if (state_ == State::Moving) {
        state_ = State::Idle;
        ShowCancel();
        return;
    }
    if (state_ != State::Cancelling) return;
    if (cancelled) {
        state_ = State::Ending;
        if (answer_) EndCancelled();
        return;
    }
    // Too far along to be taken back: the transfer completed, and ends as usual.
    state_ = State::Idle;
    command_->ErrorBox = errorBox_;
    if (answer_) {
        const HvSNMPError e = *answer_;
        answer_.reset();
        if (const auto done = OnCommandDone) done(e);
    }
}

void HvFileTransfer::EndCancelled() {
    state_ = State::Idle;
    command_->ErrorBox = errorBox_;
    const HvSNMPError e = *answer_;
    answer_.reset();
    const QPointer<HvPage> page(page_);
    // Said once, in the status line: the progress beside the Cancel button goes.
    const auto say = [this, page] {
        if (!page) return;
        page->StatusBar->SetSimpleText(CancelledText);
        if (ProgressLabel) ProgressLabel->clear();
    };
    say();
    if (const auto cancelled = OnCancelled)
        cancelled();
    else if (const auto done = OnCommandDone)
        done(e);
    // The page's own handling may have written its failure text meanwhile.
    say();
}

void HvFileTransfer::OnTftp(const HvTFTPMsg& msg) {
    if (QString::fromStdString(msg.FileName) != fileName_) return;
    // The record may change under us: a cancel from OnProgress reports the end from in there.
    const int code = msg.Code;
    if (code == HvTFTPMsg::Transferring || code == HvTFTPMsg::Success) {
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
    // One end per transfer: what a session still reports afterwards (a retry refused, the
    // service confirming a cancel that came too late) does not end it a second time.
    if ((code == HvTFTPMsg::Success || code < 0) && !ended_) {
        ended_ = true;
        const QPointer<HvFileTransfer> self(this);
        if (const auto end = OnTftpEnd) end(msg);
        if (self) TftpEnded(code != HvTFTPMsg::Success);
    }
}
