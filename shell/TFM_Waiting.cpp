#include "TFM_Waiting.h"

#include "HvDialogs.h"
#include "HvException.h"
#include "HvLamp.h"
#include "HvOptionList.h"
#include "HvSNMPRequest2Edits.h"
#include "HvSNMPVarDef.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace {
using namespace HvSyntax;
using namespace HvAccess;

const HvLamp* g_defaultLamp = nullptr;

const HvOptionPair kUpgradeCommands[] = {
    {1, "Firmwareupdate"},        {2, "configSetting"}, {3, "Configsave"}, {4, "Reboot"}, {6, "Nothing"},
    {7, "certificateFileUpdate"}, {8, "keyFileUpdate"}, {9, "getacl"},     {0, nullptr},
};
const HvOptionList kUpgradeCommandList(kUpgradeCommands);

const HvSNMPVarDef kRestartVars[] = {
    {"1.3.6.1.4.1.171.10.37.35.4.3.2.5", "tftpUpgradeSettingCommand", integer, readwrite, &kUpgradeCommandList},
    {},
};
}  // namespace

void TFM_Waiting::SetDefaultDeviceLamp(const HvLamp* lamp) { g_defaultLamp = lamp; }

TFM_Waiting::TFM_Waiting(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint),
      Label1(new QLabel(QStringLiteral("Please wait for"), this)),
      La_Time(new QLabel(this)),
      seconds(new QLabel(QStringLiteral("seconds."), this)),
      Label2(new QLabel(QStringLiteral("Settings saved."), this)),
      Label3(new QLabel(QStringLiteral("The device is restarting."), this)),
      Ed_Reboot(new QLineEdit(this)),
      Timer1(new QTimer(this)),
      DeviceLamp(g_defaultLamp) {
    setObjectName(QStringLiteral("FM_Waiting"));
    setWindowTitle(QStringLiteral("Please wait"));
    setModal(true);
    Ed_Reboot->setObjectName(QStringLiteral("Ed_Reboot"));
    Ed_Reboot->hide();
    La_Time->setObjectName(QStringLiteral("La_Time"));
    La_Time->setMinimumWidth(24);
    La_Time->setAlignment(Qt::AlignCenter);

    auto* countLine = new QHBoxLayout;
    countLine->addWidget(Label1);
    countLine->addWidget(La_Time);
    countLine->addWidget(seconds);
    countLine->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 18, 24, 18);
    layout->addLayout(countLine);
    layout->addWidget(Label2);
    layout->addWidget(Label3);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    Timer1->setInterval(TickMs);
    connect(Timer1, &QTimer::timeout, this, &TFM_Waiting::Timer1Timer);
    Timer1->start();
}

TFM_Waiting::~TFM_Waiting() = default;

bool TFM_Waiting::DeviceAnswers() const { return DeviceLamp && DeviceLamp->IsLime(); }

void TFM_Waiting::showEvent(QShowEvent* event) {
    // The count is visible from the start rather than only after the first tick.
    La_Time->setText(QString::number(CountDown));
    if (QWidget* owner = parentWidget()) {
        // Centred on the main window, also when a page opened from it is the parent.
        while (owner->parentWidget())
            owner = owner->parentWidget();
        move(owner->frameGeometry().center() - rect().center());
    }
    QDialog::showEvent(event);
}

void TFM_Waiting::Timer1Timer() {
    if (CountDown != 1 || DeviceAnswers()) {
        --CountDown;
        La_Time->setText(QString::number(CountDown));
    } else {
        ++HoldCount;
    }
    --StartDelay;
    if ((CountDown <= 0 && DeviceAnswers()) || HoldCount >= 6) close();
    if (FirstTick && StartDelay < 1) {
        if (OwnReboot) SendRestart();
        FirstTick = false;
    }
}

bool TFM_Waiting::CloseQuery() {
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
        rebootRequest_ = std::make_unique<HvSNMPRequest2Edits>(this);
        rebootRequest_->Request.VarList = HvSNMPVarList(kRestartVars, SVT_SV);
        rebootRequest_->BindFormat(0, QStringLiteral("%s"), Ed_Reboot);
        Ed_Reboot->setText(QStringLiteral("reboot"));
        rebootRequest_->Set(1, 1, {}, nullptr);
    } catch (const HvException& e) {
        HvDialogs::FrameworkMessage(this, QString::fromStdString(e.Text()));
    }
}
