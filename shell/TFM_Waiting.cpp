// SPDX-License-Identifier: GPL-3.0-or-later
#include "TFM_Waiting.h"

#include "HvDialogs.h"
#include "HvException.h"
#include "HvLamp.h"
#include "HvPage.h"
#include "HvSNMPRequest2Edits.h"
#include "HvSNMPVarDef.h"
#include "HvTftpVars.h"

#include "ui_TFM_Waiting.h"

#include <QCloseEvent>
#include <QTimer>

#include <utility>

namespace {
// Given to every dialog created after it is set.
const HvLamp* g_defaultLamp = nullptr;
}  // namespace

void TFM_Waiting::SetDefaultDeviceLamp(const HvLamp* lamp) { g_defaultLamp = lamp; }

// The timer starts at construction, so counting runs as soon as events are processed.
TFM_Waiting::TFM_Waiting(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint),
      Timer1(new QTimer(this)),
      DeviceLamp(g_defaultLamp),
      ui_(std::make_unique<Ui::FM_Waiting>()) {
    ui_->setupUi(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(TickMs);
    connect(Timer1, &QTimer::timeout, this, &TFM_Waiting::Timer1Timer);
    Timer1->start();
    connect(ui_->Bt_Cancel, &QPushButton::clicked, this, [this] {
        ui_->Bt_Cancel->setEnabled(false);
        // Taken out first: the handler may end the transfer, and with it this offer.
        if (const auto cancel = std::exchange(cancel_, nullptr)) cancel();
    });
}

TFM_Waiting::~TFM_Waiting() {
    // Gives back to the parent the input that ShowProgress took away.
    if (progressOf_) progressOf_->setEnabled(true);
}

void TFM_Waiting::Run(QWidget* parent, int countDown, const QString& caption, const QString& line2,
                      const QString& line3, bool ownReboot) {
    // Modal on the stack: exec returns only once CloseQuery allows closing.
    TFM_Waiting waiting(parent);
    waiting.CountDown = countDown;
    waiting.OwnReboot = ownReboot;
    // Empty texts keep the form's own.
    if (!caption.isEmpty()) waiting.setWindowTitle(caption);
    if (!line2.isEmpty()) waiting.ui_->Label2->setText(line2);
    if (!line3.isEmpty()) waiting.ui_->Label3->setText(line3);
    waiting.exec();
}

// A progress note: counters hidden and timer stopped, so it never closes itself or sends a
// restart. It is non-modal, its parent stays disabled until the note is destroyed, and the caller
// owns it.
std::unique_ptr<TFM_Waiting> TFM_Waiting::ShowProgress(QWidget* parent, const QString& line2, const QString& line3) {
    auto note = std::make_unique<TFM_Waiting>(parent);
    note->ui_->Label2->setText(line2);
    note->ui_->Label3->setText(line3);
    note->ui_->Label1->hide();
    note->ui_->La_Time->hide();
    note->ui_->seconds->hide();
    note->OwnReboot = false;
    note->Timer1->stop();
    note->setModal(false);
    note->show();
    if (parent) {
        parent->setEnabled(false);
        note->progressOf_ = parent;
    }
    // Enabled explicitly after the parent is disabled, so that its own Cancel stays usable.
    note->setEnabled(true);
    return note;
}

void TFM_Waiting::OfferCancel(std::function<void()> cancel) {
    cancel_ = std::move(cancel);
    ui_->Bt_Cancel->setEnabled(true);
    ui_->Bt_Cancel->show();
}

void TFM_Waiting::WithdrawCancel() {
    cancel_ = nullptr;
    ui_->Bt_Cancel->hide();
}

// isVisibleTo(this) judges the button relative to the dialog, so the answer holds even while the
// dialog itself is hidden.
bool TFM_Waiting::OffersCancel() const { return ui_->Bt_Cancel->isVisibleTo(this) && ui_->Bt_Cancel->isEnabled(); }

// Without a lamp the device never answers, so the count holds at 1.
bool TFM_Waiting::DeviceAnswers() const { return DeviceLamp && DeviceLamp->IsLime(); }

void TFM_Waiting::showEvent(QShowEvent* event) {
    // The count is visible from the start rather than only after the first tick.
    ui_->La_Time->setText(QString::number(CountDown));
    if (QWidget* owner = parentWidget()) {
        // Centred on the main window, also when a page opened from it is the parent.
        while (owner->parentWidget())
            owner = owner->parentWidget();
        move(OnScreen(this, owner->frameGeometry().center() - rect().center()));
    }
    QDialog::showEvent(event);
}

void TFM_Waiting::Timer1Timer() {
    // The count stops at 1 until the device answers, and each held tick adds to HoldCount. From 60
    // with a silent device: 59 ticks reach 1, then six held ticks close the dialog. With the lamp
    // lime, 1 drops to 0 and the dialog closes.
    if (CountDown != 1 || DeviceAnswers()) {
        --CountDown;
        ui_->La_Time->setText(QString::number(CountDown));
    } else {
        ++HoldCount;
    }
    // The restart is sent once, on the first tick where StartDelay falls below 1, and only with
    // OwnReboot.
    --StartDelay;
    // close() passes through closeEvent and so through CloseQuery.
    if ((CountDown <= 0 && DeviceAnswers()) || HoldCount >= 6) close();
    if (FirstTick && StartDelay < 1) {
        if (OwnReboot) SendRestart();
        FirstTick = false;
    }
}

bool TFM_Waiting::CloseQuery() {
    // From the third held tick on, the user may close the dialog while the device is silent; the
    // timer itself closes it at six.
    if (HoldCount > 2) CountDown = 0;
    return CountDown <= 0;
}

void TFM_Waiting::closeEvent(QCloseEvent* event) {
    if (CloseQuery()) {
        Timer1->stop();
        QDialog::closeEvent(event);
    } else {
        event->ignore();
    }
}

void TFM_Waiting::done(int result) {
    // Escape and programmatic rejects go through the same rule as the close button.
    if (!CloseQuery()) return;
    Timer1->stop();
    QDialog::done(result);
}

void TFM_Waiting::SendRestart() {
    // Runs from the timer: a framework failure must end here, not in the event loop.
    try {
        // Owned by the dialog, so the request lives on while its answer arrives.
        rebootRequest_ = std::make_unique<HvSNMPRequest2Edits>(this);
        // The single upgrade-command item, bound as "%s" text to Ed_Reboot.
        rebootRequest_->Request.VarList = HvSNMPVarList(kUpgradeCommandVars, SVT_SV);
        rebootRequest_->BindFormat(0, QStringLiteral("%s"), ui_->Ed_Reboot);
        ui_->Ed_Reboot->setText(QStringLiteral("reboot"));
        rebootRequest_->Set(1, 1, {}, nullptr);
    } catch (const HvException& e) {
        HvDialogs::FrameworkMessage(this, QString::fromStdString(e.Text()));
    }
}
