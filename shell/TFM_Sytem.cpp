#include "TFM_Sytem.h"

#include "HvDialogs.h"
#include "HvException.h"
#include "HvOptionList.h"
#include "HvRebootOptions.h"
#include "HvSNMPRequest2Edits.h"
#include "HvSNMPVarDef.h"
#include "HvSslKeyRebootState.h"
#include "HvStatusBar.h"
#include "TFM_Waiting.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace {
using namespace HvSyntax;
using namespace HvAccess;

const HvOptionPair kResetPairs[] = {{0, "nothing"}, {1, "reset"}, {0, nullptr}};
const HvOptionList kResetOptions(kResetPairs);
const HvOptionPair kClearPairs[] = {{0, "nothing"}, {1, "clear"}, {0, nullptr}};
const HvOptionList kClearOptions(kClearPairs);

const HvSNMPVarDef kSystemVars[] = {
    {"1.3.6.1.4.1.171.10.37.35.4.2.1", "deviceRestart", integer, readwrite, &kRebootOptions},
    {"1.3.6.1.4.1.171.10.37.35.4.2.2", "deviceFactoryDefault", integer, readwrite, &kResetOptions},
    {"1.3.6.1.4.1.171.10.37.35.4.2.5", "languagePackClear", integer, readwrite, &kClearOptions},
    {},
};

const QString kRebooting = QStringLiteral("System is rebooting, please waiting.....");
}  // namespace

TFM_Sytem::TFM_Sytem(QWidget* parent)
    : HvPage(parent, "FM_Sytem", QStringLiteral("Tools \\ System Settings")),
      Button1(Named(new QPushButton(QStringLiteral("Restart"), this), "Button1")),
      Button2(Named(new QPushButton(QStringLiteral("Restore"), this), "Button2")),
      Bt_LanguageClear(Named(new QPushButton(QStringLiteral("Clear"), this), "Bt_LanguageClear")),
      CB_Restart(new QComboBox(this)),
      CB_Restore(new QComboBox(this)),
      Cbox_LanguagePack(new QComboBox(this)) {
    for (QComboBox* c : {CB_Restart, CB_Restore, Cbox_LanguagePack})
        c->hide();

    auto* rows = new QGridLayout;
    rows->setHorizontalSpacing(24);
    rows->addWidget(new QLabel(QStringLiteral("Restart the Device"), this), 0, 0);
    rows->addWidget(Button1, 0, 1);
    rows->addWidget(new QLabel(QStringLiteral("Restore to Factory Default Settings"), this), 1, 0);
    rows->addWidget(Button2, 1, 1);
    rows->addWidget(new QLabel(QStringLiteral("Clear Language Pack"), this), 2, 0);
    rows->addWidget(Bt_LanguageClear, 2, 1);
    SetBody({rows});
    setMinimumWidth(420);

    connect(Button1, &QPushButton::clicked, this, &TFM_Sytem::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TFM_Sytem::Button2Click);
    connect(Bt_LanguageClear, &QPushButton::clicked, this, &TFM_Sytem::Bt_LanguageClearClick);

    try {
        request_ = NewRequest(kSystemVars, SVT_SV, true);
        request_->SetStatusControl(StatusBar);
        request_->BindComboBox(0, CB_Restart);
        request_->BindComboBox(1, CB_Restore);
        request_->BindComboBox(2, Cbox_LanguagePack);
    } catch (const HvException& e) {
        request_.reset();
        ShowError(e);
    }
}

TFM_Sytem::~TFM_Sytem() = default;

bool TFM_Sytem::Prepare(int item, QComboBox* combo, const char* choice, const QString& question) {
    if (!request_) return false;
    combo->setCurrentIndex(combo->findText(QString::fromLatin1(choice)));
    for (int i = 0; i < 3; ++i)
        request_->Request.VarList.Item(i).Access = i == item ? readwrite : invalid;
    return HvDialogs::Confirm(this, QStringLiteral("Warning"), question);
}

bool TFM_Sytem::Write() {
    try {
        return request_->Set(1, 1, {}, nullptr);
    } catch (const HvException& e) {
        ShowError(e);
        return false;
    }
}

void TFM_Sytem::Wait(const QString& caption, const QString* line3) {
    TFM_Waiting waiting(this);
    waiting.OwnReboot = false;
    waiting.setWindowTitle(caption);
    if (line3) waiting.Label3->setText(*line3);
    waiting.CountDown = 60;
    waiting.exec();
}

void TFM_Sytem::Button1Click() {
    if (!Prepare(0, CB_Restart, "reboot", QStringLiteral("Device will reboot, continue?"))) return;
    Write();
    Wait(kRebooting, nullptr);
    SslKeyRebootState = 2;
}

void TFM_Sytem::Button2Click() {
    if (!Prepare(1, CB_Restore, "reset", QStringLiteral("Restore to Factory Default Settings?"))) return;
    Write();
    const QString line3 = QStringLiteral("The system IP will be 192.168.0.50 !");
    Wait(kRebooting + u'!', &line3);
}

void TFM_Sytem::Bt_LanguageClearClick() {
    if (Prepare(2, Cbox_LanguagePack, "clear", QStringLiteral("Clear the language pack ?"))) Write();
}
