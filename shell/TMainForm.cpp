// SPDX-License-Identifier: GPL-3.0-or-later
#include "TMainForm.h"

#include "HvAccessible.h"
#include "HvDialogs.h"
#include "HvException.h"
#include "HvFrontPanel.h"
#include "HvInstanceLock.h"
#include "HvLamp.h"
#include "HvLaunchParams.h"
#include "HvMessages.h"
#include "HvOptionList.h"
#include "HvPageWait.h"
#include "HvRebootOptions.h"
#include "HvProgramDirs.h"
#include "HvRegistry.h"
#include "HvSNMPRequest.h"
#include "HvSNMPRequest2Edits.h"
#include "HvSNMPSession.h"
#include "HvSNMPVarDef.h"
#include "HvSnmpEngine.h"
#include "HvStatusBar.h"
#include "HvUserDirs.h"
#include "TAboutForm.h"
#include "TFM_Sytem.h"
#include "TFM_Waiting.h"
#include "ui_TMainForm.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QHash>
#include <QLayout>
#include <QMenuBar>
#include <QLineEdit>
#include <QTime>
#include <QTimer>

namespace {
using namespace HvSyntax;
using namespace HvAccess;

TMainForm* g_mainForm = nullptr;

QHash<QString, TMainForm::PageFactory>& Pages() {
    static QHash<QString, TMainForm::PageFactory> pages;
    return pages;
}

const HvSNMPVarDef kPollVars[] = {
    {"1.3.6.1.2.1.1.1", "sysDescr", displaystr, readonly},
    {},
};
const HvSNMPVarDef kLanVars[] = {
    {"1.3.6.1.4.1.171.10.37.35.2.1.1.1.1.2.1", "hIPAddress", ipaddress, readwrite},
    {"1.3.6.1.4.1.171.10.37.35.2.1.1.1.1.3.1", "hSubnetMask", ipaddress, readwrite},
    {"1.3.6.1.4.1.171.10.37.35.2.1.1.1.1.4.1", "hDefaultGateway", ipaddress, readwrite},
    {},
};
const HvSNMPVarDef kSysIpVars[] = {
    {"1.3.6.1.4.1.171.10.37.35.5.1.2.1.1.2.1", "ifIpAddress", ipaddress, readwrite},
    {},
};
const HvOptionPair kApplyPairs[] = {{0, "nothing"}, {1, "apply"}, {0, nullptr}};
const HvOptionList kApplyOptions(kApplyPairs);
const HvSNMPVarDef kCommandVars[] = {
    {"1.3.6.1.4.1.171.10.37.35.4.2.3", "deviceSettingApply", integer, readwrite, &kApplyOptions},
    {"1.3.6.1.4.1.171.10.37.35.4.2.4", "deviceSettingDiscard", integer, readwrite, &kApplyOptions},
    {"1.3.6.1.4.1.171.10.37.35.4.2.1", "deviceRestart", integer, readwrite, &kRebootOptions},
    {},
};
const HvOptionPair kLedPairs[] = {{0, "disable"}, {1, "blinking"}, {0, nullptr}};
const HvOptionList kLedOptions(kLedPairs);
const HvSNMPVarDef kLedVars[] = {
    {"1.3.6.1.4.1.171.10.37.35.5.1.2.1.1.6.1", "wirelessLed2dot4G", integer, readonly, &kLedOptions},
    {"1.3.6.1.4.1.171.10.37.35.5.1.2.1.1.7.1", "wirelessLed5G", integer, readonly, &kLedOptions},
    {},
};

const QString kAppTitle = QStringLiteral("TarvoModule");
const QString kPowerOffLine = QStringLiteral("Please DO NOT POWER OFF the device");

// The poll's status line: the "Get" template of the request log without its variable list.
QString PollStatusText(const std::string& message) {
    QString text = QString::fromStdString(MessageText(HvMessageTable::RequestLog, 0));
    const QString error = QStringLiteral("[ERROR]");
    const QString varList = QStringLiteral("[VARLIST]");
    const qsizetype e = text.indexOf(error);
    const qsizetype v = text.indexOf(varList);
    if (e >= 0 && v > e) text.remove(e + error.size(), v + varList.size() - (e + error.size()));
    text.remove(varList);  // an installed template without the usual order
    text.replace(error, QString::fromStdString(message));
    text.replace(QStringLiteral("[TIME]"), QTime::currentTime().toString(QStringLiteral("hh:mm:ss AP")));
    return text;
}

QTimer* NamedTimer(QObject* parent, const char* name, int interval) {
    auto* timer = new QTimer(parent);
    timer->setObjectName(QString::fromLatin1(name));
    timer->setInterval(interval);
    return timer;
}

// What a poll without an answer most often means on a first start: the credentials. The
// community or password itself is not shown.
QString NoAnswerText() {
    const QString peer = QString::fromStdString(DefaultDevice.Address) +
                         (DefaultDevice.Port == 161 ? QString() : u':' + QString::number(DefaultDevice.Port));
    QString credentials;
    switch (DefaultSecurity.Version) {
    case 0:
        credentials = QStringLiteral("SNMPv1, read community");
        break;
    case 1:
        credentials = QStringLiteral("SNMPv2c, read community");
        break;
    default:
        credentials = QStringLiteral("SNMPv3, user \"%1\"").arg(QString::fromStdString(DefaultSecurity.SecurityName));
    }
    return QStringLiteral(" %1 does not answer with these credentials (%2), or it is off or out of reach.")
        .arg(peer, credentials);
}

// Items built into the shell; the others open pages registered before the window exists.
const QStringList kBuiltInItems = {"tSystem1Click", "SaveandActivate1Click", "DiscardChanges1Click", "About1Click"};
}  // namespace

void TMainForm::RegisterPage(const QString& handler, PageFactory factory) {
    Pages().insert(handler, std::move(factory));
}

TMainForm* TMainForm::Current() { return g_mainForm; }

TMainForm::TMainForm(const QStringList& arguments, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                              Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      ui_(std::make_unique<Ui::MainForm>()) {
    ui_->setupUi(this);
    FrontPanel = ui_->FrontPanel;
    MainStatusBar = ui_->MainStatusBar;
    LED_Power = FrontPanel->PowerLamp();
    LED_APstatus = FrontPanel->ApStatusLamp();
    LED_24GLan = FrontPanel->Lan24Lamp();
    LED_5GLan = FrontPanel->Lan5Lamp();
    IPAddressEdit = ui_->IPAddressEdit;
    SubMaskEdit = ui_->SubMaskEdit;
    Ed_SysIpaddress = ui_->Ed_SysIpaddress;
    Cbox_SaveAct = ui_->Cbox_SaveAct;
    Cbox_Discard = ui_->Cbox_Discard;
    Cbox_Restart = ui_->Cbox_Restart;
    CB_Led2dot4G = ui_->CB_Led2dot4G;
    CB_Led5G = ui_->CB_Led5G;
    LedStatus = NamedTimer(this, "LedStatus", 2000);
    LedBlink = NamedTimer(this, "LedBlink", 500);
    Timer1 = NamedTimer(this, "Timer1", 2000);
    connect(LedStatus, &QTimer::timeout, this, &TMainForm::LedStatusTimer);
    connect(LedBlink, &QTimer::timeout, this, &TMainForm::LedBlinkTimer);
    connect(Timer1, &QTimer::timeout, this, &TMainForm::Timer1Timer);
    // A lamp that starts blinking between two polls starts at once, as with a running timer.
    for (QComboBox* mode : {CB_Led2dot4G, CB_Led5G})
        connect(mode, &QComboBox::currentIndexChanged, this, [this] {
            if (DeviceAlive && Blinking() && !LedBlink->isActive()) LedBlinkTimer();
        });
    connect(IPAddressEdit, &QLineEdit::textChanged, this, [this] {
        if (DeviceAlive && Blinking() && !LedBlink->isActive()) LedBlinkTimer();
    });
    ConnectMenu();
    HvAccessible::AssignMnemonics(menuBar()->actions());

    started_ = StartUp(arguments);
    if (started_) {
        LedBlink->start();
        Timer1->start();
    }
    layout()->setSizeConstraint(QLayout::SetFixedSize);  // the picture decides the size
}

TMainForm::~TMainForm() {
    for (QTimer* timer : {LedStatus, LedBlink, Timer1})
        timer->stop();
    if (g_mainForm == this) {
        // Closing the window ends the run: exchanges still out are dropped, not waited for.
        CloseSnmpSession();
        g_mainForm = nullptr;
        TFM_Waiting::SetDefaultDeviceLamp(nullptr);
    }
}

bool TMainForm::StartUp(const QStringList& arguments) {
    LoadMessageFiles(HvProgramDirs::MessageDirectory().toStdString());
    try {
        OpenSnmpSession({});
    } catch (const HvException& e) {
        HvDialogs::Message(this, kAppTitle, QString::fromStdString(e.Text()));
        return false;
    }

    const HvRegistry registry;
    if (const QString error = registry.Error(); !error.isEmpty()) {
        HvDialogs::Message(this, QStringLiteral("Error"), error);
        return false;
    }
    InstallDirectory = registry.InstallDirectory();
    // Without a registered installation there is no second folder to look in.
    if (!InstallDirectory.isEmpty()) LoadMessageFiles((InstallDirectory + QStringLiteral("errmsg/")).toStdString());
    CfgDirectory = registry.CfgDirectory();

    if (arguments.isEmpty()) {
        HvDialogs::Message(this, kAppTitle, QStringLiteral("This module is only used in the Pellis or HP-Openview."));
        return false;
    }
    HvLaunchParams params(CfgDirectory);
    HvLaunchSettings settings{DefaultDevice, DefaultScope, DefaultSecurity};
    if (const QString error = params.Parse(arguments, settings); !error.isEmpty()) {
        HvDialogs::Message(this, QStringLiteral("Error"), error);
        return false;
    }
    DefaultDevice = settings.Device;
    DefaultScope = settings.Scope;
    DefaultSecurity = settings.Security;
    AgentAddressText = params.AgentAddressText();
    CfgVersionText = params.CfgVersionText();

    setWindowTitle(QStringLiteral("Tarvo") + QStringLiteral(" : ") + AgentAddressText);
    instanceLock_ = std::make_unique<HvInstanceLock>(windowTitle());
    if (!instanceLock_->Acquire()) {
        // Only a lock held elsewhere means another module; anything else says what went wrong.
        const QString error = instanceLock_->Error();
        if (error.isEmpty())
            HvDialogs::Current().ShowMessage(this, QStringLiteral("Warning"),
                                             QStringLiteral("Another Tarvo module is running!"), HvDialogs::Ok);
        else
            HvDialogs::Message(this, QStringLiteral("Error"), error);
        return false;
    }
    // From here on this is the window pages reach and the waiting dialog watches.
    g_mainForm = this;
    TFM_Waiting::SetDefaultDeviceLamp(LED_24GLan);
    // Pages wait for the device with the event loop running.
    pageWait_ = std::make_unique<HvPageWait>();

    try {
        BuildRequests();
    } catch (const HvException& e) {
        MainStatusBar->SetSimpleText(QString::fromStdString(e.Text()));
    }

    LogDirectory = HvUserDirs::LogDirectory();
    if (!HvUserDirs::MakeDirectory(LogDirectory))
        HvDialogs::Message(this, kAppTitle,
                           QStringLiteral("Cannot create  \"") + LogDirectory + QStringLiteral("\" Log directory!"));
    return true;
}

void TMainForm::BuildRequests() {
    poll_ = std::make_unique<HvSNMPRequest>();
    poll_->VarList = HvSNMPVarList(kPollVars, SVT_SV);
    // Settings the engine refuses before anything is sent (an SNMPv3 level without its
    // password, say) come here instead of to the poll's callback: the poll reports them the
    // same way and goes on, instead of stopping silently.
    poll_->OnError = [this](const HvSNMPError& error) {
        if (error.Code != 0) OnPollDone(error);
    };
    // Said at once: the first poll may wait a minute for a device that stays silent.
    MainStatusBar->SetSimpleText(QStringLiteral("Asking %1 for its state...").arg(AgentAddressText));
    LedStatusTimer();

    auto makeRequest = [this](const HvSNMPVarDef* defs, std::uint8_t type) {
        auto r = std::make_unique<HvSNMPRequest2Edits>(this);
        r->Request.VarList = HvSNMPVarList(defs, type);
        r->ErrorBox = false;  // background reads: a failure shows as "(NULL)" in the fields
        r->OnGetDone = [this](HvSNMPRequest2Controls& sender, const HvSNMPError&) {
            OnReadDone(static_cast<HvSNMPRequest2Edits&>(sender));
        };
        return r;
    };
    lanRequest_ = makeRequest(kLanVars, MVT_SV);
    lanRequest_->BindFormat(0, QStringLiteral("%s"), IPAddressEdit);
    lanRequest_->BindFormat(1, QStringLiteral("%s"), SubMaskEdit);

    sysIpRequest_ = makeRequest(kSysIpVars, MVT_SV);
    sysIpRequest_->Request.Timeout = 1000;
    sysIpRequest_->BindFormat(0, QStringLiteral("%s"), Ed_SysIpaddress);

    commandRequest_ = makeRequest(kCommandVars, SVT_SV);
    commandRequest_->Request.Timeout = 10000;
    commandRequest_->ErrorBox = true;  // a refused command is reported
    commandRequest_->BindComboBox(0, Cbox_SaveAct);
    commandRequest_->BindComboBox(1, Cbox_Discard);
    commandRequest_->BindComboBox(2, Cbox_Restart);

    ledRequest_ = makeRequest(kLedVars, MVT_SV);
    ledRequest_->BindComboBox(0, CB_Led2dot4G);
    ledRequest_->BindComboBox(1, CB_Led5G);

    for (HvSNMPRequest2Edits* request :
         {lanRequest_.get(), sysIpRequest_.get(), commandRequest_.get(), ledRequest_.get()})
        Read(request);
}

bool TMainForm::ReadsOutstanding() const {
    for (const auto* request : {lanRequest_.get(), sysIpRequest_.get(), commandRequest_.get(), ledRequest_.get()})
        if (request && request->Busy) return true;
    return false;
}

void TMainForm::Read(HvSNMPRequest2Edits* request) {
    if (!request || request->Busy) return;
    try {
        request->Get();
    } catch (const HvException& e) {
        MainStatusBar->SetSimpleText(QString::fromStdString(e.Text()));
        return;
    }
    // Refused before anything went out: no completion follows, and the fields show what a
    // failed blocking read would leave.
    if (!request->Busy) {
        request->Request.StoreFailedRead();
        request->ValuesToControls();
    }
}

void TMainForm::OnReadDone(HvSNMPRequest2Edits& request) {
    // A command waits for the request to be free; it starts from the event loop.
    if (&request == commandRequest_.get()) QTimer::singleShot(0, this, &TMainForm::NextCommand);
}

void TMainForm::SetAllLampsBlack() {
    for (HvLamp* lamp : {LED_Power, LED_APstatus, LED_24GLan, LED_5GLan}) {
        lamp->SetColor(HvLamp::Black);
        lamp->setVisible(true);
        lamp->SetState(QStringLiteral("off"), QStringLiteral("device not answering"));
    }
}

void TMainForm::LedStatusTimer() {
    LedStatus->stop();
    poll_->Timeout = PollTimeout;
    try {
        poll_->GetAsync([this](void*, const HvSNMPError& error, HvSNMPVarList&) { OnPollDone(error); }, nullptr, true);
    } catch (const HvException& e) {
        SetAllLampsBlack();
        MainStatusBar->SetSimpleText(QString::fromStdString(e.Text()));
        LedStatus->start();
    }
}

void TMainForm::OnPollDone(const HvSNMPError& error) {
    QString status;
    if (error.Code != 0) {
        SetAllLampsBlack();
        DeviceAlive = false;
        status = QString::fromStdString(error.Message);
        if (error.Code == TranslateStatus(HvSnmpEngine::StatusTimeout)) status += NoAnswerText();
    } else {
        DeviceAlive = true;
        status = PollStatusText(error.Message);
        LedBlinkTimer();
    }
    MainStatusBar->SetSimpleText(status);
    LedStatus->start();
}

void TMainForm::LedBlinkTimer() {
    // The blink timer runs only while a wireless lamp blinks: every poll answer comes here
    // and settles the steady lamps, so an idle module with nothing blinking is not woken
    // twice a second for nothing.
    if (!DeviceAlive) return LedBlink->stop();
    for (HvLamp* lamp : {LED_Power, LED_APstatus}) {
        lamp->SetColor(HvLamp::Lime);
        lamp->setVisible(true);
        lamp->SetState(QStringLiteral("on"));
    }
    const auto wireless = [](HvLamp* lamp, const QComboBox* mode) {
        if (mode->currentIndex() == 1) {
            lamp->SetColor(lamp->Color() == HvLamp::Black ? HvLamp::Lime : HvLamp::Black);
            lamp->setVisible(true);
            lamp->SetState(QStringLiteral("blinking"));
        } else {
            lamp->SetColor(HvLamp::Black);
            lamp->setVisible(false);
            lamp->SetState(QStringLiteral("off"), QStringLiteral("switched off on the device"));
        }
    };
    wireless(LED_24GLan, CB_Led2dot4G);
    wireless(LED_5GLan, CB_Led5G);
    if (IPAddressEdit->text().isEmpty()) {
        for (HvLamp* lamp : {LED_24GLan, LED_5GLan}) {
            lamp->SetColor(HvLamp::Black);
            lamp->setVisible(false);
            lamp->SetState(QStringLiteral("off"), QStringLiteral("the device's address is not read yet"));
        }
    }
    if (!Blinking())
        LedBlink->stop();
    else if (!LedBlink->isActive())
        LedBlink->start();
}

bool TMainForm::Blinking() const {
    return !IPAddressEdit->text().isEmpty() && (CB_Led2dot4G->currentIndex() == 1 || CB_Led5G->currentIndex() == 1);
}

void TMainForm::Timer1Timer() {
    if (RefreshTick == 7) {
        IPAddressEdit->clear();
        SubMaskEdit->clear();
        RefreshTick = 0;
    }
    Read(lanRequest_.get());
    Read(ledRequest_.get());
    ++RefreshTick;
}

void TMainForm::RunCommand(const char* saveAct, const char* discard, int count, const QString& line2) {
    // A second click before the device has answered would send the same command again and
    // keep the device silent twice as long.
    const QString key = QString::fromLatin1(saveAct) + u'/' + QString::fromLatin1(discard);
    if (pendingCommands_.contains(key)) {
        MainStatusBar->SetSimpleText(QStringLiteral("Busy: still waiting for the device's answer."));
        return;
    }
    pendingCommands_.append(key);
    commands_.push_back([=, this] { SendCommand(saveAct, discard, count, line2); });
    NextCommand();
}

void TMainForm::NextCommand() {
    if (commandRunning_ || commands_.empty() || (commandRequest_ && commandRequest_->Busy)) return;
    const std::function<void()> command = std::move(commands_.front());
    commands_.pop_front();
    commandRunning_ = true;
    command();
}

void TMainForm::SendCommand(const char* saveAct, const char* discard, int count, const QString& line2) {
    // The countdown follows a set the device took; one it refused (reported by the binding)
    // has nothing to wait for. Both go on from the event loop, not from inside the reply.
    const auto done = [this, count, line2](bool taken) {
        QTimer::singleShot(0, this, [this, count, line2, taken] {
            if (taken) TFM_Waiting::Run(this, count, {}, line2, kPowerOffLine);
            commandRunning_ = false;
            if (!pendingCommands_.isEmpty()) pendingCommands_.removeFirst();
            NextCommand();
        });
    };
    if (!commandRequest_) return done(false);
    kApplyOptions.SelectIn(*Cbox_SaveAct, saveAct);
    kApplyOptions.SelectIn(*Cbox_Discard, discard);
    kRebootOptions.SelectIn(*Cbox_Restart, "nothing");
    commandRequest_->OnSetDone = [done](HvSNMPRequest2Controls&, const HvSNMPError& error) { done(error.Code == 0); };
    try {
        commandRequest_->Set(1, 1, {}, nullptr);
    } catch (const HvException& e) {
        HvDialogs::FrameworkMessage(this, QString::fromStdString(e.Text()));
    }
    // Refused before anything went out: no completion follows.
    if (!commandRequest_->Busy) done(false);
}

void TMainForm::SaveandActivate1Click() {
    RunCommand("apply", "nothing", 20, QStringLiteral("The device is activate..."));
}

void TMainForm::DiscardChanges1Click() {
    RunCommand("nothing", "apply", 50, QStringLiteral("The device is rebooting..."));
}

void TMainForm::DiscoverPcAddresses(QStringList& result) { pc_.Discover(LogDirectory, result); }

void TMainForm::ConnectMenu() {
    for (QAction* action : findChildren<QAction*>()) {
        const QString handler = action->objectName();
        if (handler.isEmpty() || action->menu()) continue;
        connect(action, &QAction::triggered, this, [this, handler] { OpenPage(handler); });
        action->setEnabled(kBuiltInItems.contains(handler) || Pages().contains(handler));
    }
}

QAction* TMainForm::MenuAction(const QString& handler) const { return findChild<QAction*>(handler); }

void TMainForm::OpenPage(const QString& handler) {
    if (handler == u"SaveandActivate1Click") return SaveandActivate1Click();
    if (handler == u"DiscardChanges1Click") return DiscardChanges1Click();
    // A framework failure inside a page must not unwind through the event loop.
    try {
        std::unique_ptr<QDialog> page;
        if (handler == u"tSystem1Click")
            page = std::make_unique<TFM_Sytem>(this);
        else if (handler == u"About1Click")
            page = std::make_unique<TAboutForm>(this);
        else if (const auto factory = Pages().value(handler))
            page.reset(factory(this));
        if (page) page->exec();
    } catch (const HvException& e) {
        HvDialogs::FrameworkMessage(this, QString::fromStdString(e.Text()));
    }
}
