#include "TMainForm.h"

#include "HvDialogs.h"
#include "HvException.h"
#include "HvFrontPanel.h"
#include "HvInstanceLock.h"
#include "HvLamp.h"
#include "HvLaunchParams.h"
#include "HvMessages.h"
#include "HvOptionList.h"
#include "HvRebootOptions.h"
#include "HvRegistry.h"
#include "HvSNMPRequest.h"
#include "HvSNMPRequest2Edits.h"
#include "HvSNMPSession.h"
#include "HvSNMPVarDef.h"
#include "HvStatusBar.h"
#include "HvUserDirs.h"
#include "TAboutForm.h"
#include "TFM_Sytem.h"
#include "TFM_Waiting.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QHash>
#include <QLineEdit>
#include <QMenuBar>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>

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

QComboBox* HiddenCombo(QWidget* parent, const char* name) {
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->hide();
    return c;
}

QLineEdit* HiddenEdit(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->hide();
    return e;
}
}  // namespace

struct TMainForm::MenuItem {
    const char* path;  // menu, then sub-menu after a "/"
    const char* caption;
    const char* handler;
};

void TMainForm::RegisterPage(const QString& handler, PageFactory factory) {
    Pages().insert(handler, std::move(factory));
}

TMainForm* TMainForm::Current() { return g_mainForm; }

TMainForm::TMainForm(const QStringList& arguments, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                              Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      FrontPanel(new HvFrontPanel(this)),
      MainStatusBar(new HvStatusBar(this)),
      LED_Power(FrontPanel->PowerLamp()),
      LED_APstatus(FrontPanel->ApStatusLamp()),
      LED_24GLan(FrontPanel->Lan24Lamp()),
      LED_5GLan(FrontPanel->Lan5Lamp()),
      LedStatus(new QTimer(this)),
      LedBlink(new QTimer(this)),
      Timer1(new QTimer(this)),
      IPAddressEdit(HiddenEdit(this, "IPAddressEdit")),
      SubMaskEdit(HiddenEdit(this, "SubMaskEdit")),
      Ed_SysIpaddress(HiddenEdit(this, "Ed_SysIpaddress")),
      Cbox_SaveAct(HiddenCombo(this, "Cbox_SaveAct")),
      Cbox_Discard(HiddenCombo(this, "Cbox_Discard")),
      Cbox_Restart(HiddenCombo(this, "Cbox_Restart")),
      CB_Led2dot4G(HiddenCombo(this, "CB_Led2dot4G")),
      CB_Led5G(HiddenCombo(this, "CB_Led5G")) {
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Tarvo"));
    setCentralWidget(FrontPanel);
    setStatusBar(MainStatusBar);
    MainStatusBar->setSizeGripEnabled(false);
    BuildMenu();

    LedStatus->setInterval(2000);
    LedBlink->setInterval(500);
    Timer1->setInterval(2000);
    connect(LedStatus, &QTimer::timeout, this, &TMainForm::LedStatusTimer);
    connect(LedBlink, &QTimer::timeout, this, &TMainForm::LedBlinkTimer);
    connect(Timer1, &QTimer::timeout, this, &TMainForm::Timer1Timer);

    started_ = StartUp(arguments);
    if (started_) {
        LedBlink->start();
        Timer1->start();
    }
    layout()->setSizeConstraint(QLayout::SetFixedSize);  // the picture decides the size
}

TMainForm::~TMainForm() {
    // The poll may still be waiting for its answer and lets events run while it drains;
    // no timer may reach the other requests by then.
    for (QTimer* timer : {LedStatus, LedBlink, Timer1})
        timer->stop();
    poll_.reset();
    if (g_mainForm == this) {
        g_mainForm = nullptr;
        TFM_Waiting::SetDefaultDeviceLamp(nullptr);
    }
}

bool TMainForm::StartUp(const QStringList& arguments) {
    const QString exeDir = QCoreApplication::applicationDirPath() + u'/';
    LoadMessageFiles((exeDir + QStringLiteral("errmsg/")).toStdString());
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
        HvDialogs::Current().ShowMessage(this, QStringLiteral("Warning"),
                                         QStringLiteral("Another Tarvo module is running!"), HvDialogs::Ok);
        return false;
    }
    // From here on this is the window pages reach and the waiting dialog watches.
    g_mainForm = this;
    TFM_Waiting::SetDefaultDeviceLamp(LED_24GLan);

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
    LedStatusTimer();

    auto makeRequest = [this](const HvSNMPVarDef* defs, std::uint8_t type) {
        auto r = std::make_unique<HvSNMPRequest2Edits>(this);
        r->Request.VarList = HvSNMPVarList(defs, type);
        r->Asynchronous = 0;
        r->ErrorBox = false;  // background reads: a failure shows as "(NULL)" in the fields
        return r;
    };
    lanRequest_ = makeRequest(kLanVars, MVT_SV);
    lanRequest_->BindFormat(0, QStringLiteral("%s"), IPAddressEdit);
    lanRequest_->BindFormat(1, QStringLiteral("%s"), SubMaskEdit);
    lanRequest_->Get();

    sysIpRequest_ = makeRequest(kSysIpVars, MVT_SV);
    sysIpRequest_->Request.Timeout = 1000;
    sysIpRequest_->BindFormat(0, QStringLiteral("%s"), Ed_SysIpaddress);
    sysIpRequest_->Get();

    commandRequest_ = makeRequest(kCommandVars, SVT_SV);
    commandRequest_->Request.Timeout = 10000;
    commandRequest_->ErrorBox = true;  // a refused command is reported
    commandRequest_->BindComboBox(0, Cbox_SaveAct);
    commandRequest_->BindComboBox(1, Cbox_Discard);
    commandRequest_->BindComboBox(2, Cbox_Restart);
    commandRequest_->Get();

    ledRequest_ = makeRequest(kLedVars, MVT_SV);
    ledRequest_->BindComboBox(0, CB_Led2dot4G);
    ledRequest_->BindComboBox(1, CB_Led5G);
    ledRequest_->Get();
}

void TMainForm::SetAllLampsBlack() {
    for (HvLamp* lamp : {LED_Power, LED_APstatus, LED_24GLan, LED_5GLan}) {
        lamp->SetColor(HvLamp::Black);
        lamp->setVisible(true);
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
    if (!poll_) return;  // the window is closing
    QString status;
    if (error.Code != 0) {
        SetAllLampsBlack();
        DeviceAlive = false;
        status = QString::fromStdString(error.Message);
    } else {
        DeviceAlive = true;
        status = PollStatusText(error.Message);
        LedBlinkTimer();
    }
    MainStatusBar->SetSimpleText(status);
    LedStatus->start();
}

void TMainForm::LedBlinkTimer() {
    if (!DeviceAlive) return;
    if (!LedBlink->isActive()) LedBlink->start();
    for (HvLamp* lamp : {LED_Power, LED_APstatus}) {
        lamp->SetColor(HvLamp::Lime);
        lamp->setVisible(true);
    }
    const auto wireless = [](HvLamp* lamp, const QComboBox* mode) {
        if (mode->currentIndex() == 1) {
            lamp->SetColor(lamp->Color() == HvLamp::Black ? HvLamp::Lime : HvLamp::Black);
            lamp->setVisible(true);
        } else {
            lamp->SetColor(HvLamp::Black);
            lamp->setVisible(false);
        }
    };
    wireless(LED_24GLan, CB_Led2dot4G);
    wireless(LED_5GLan, CB_Led5G);
    if (IPAddressEdit->text().isEmpty()) {
        for (HvLamp* lamp : {LED_24GLan, LED_5GLan}) {
            lamp->SetColor(HvLamp::Black);
            lamp->setVisible(false);
        }
    }
}

void TMainForm::Timer1Timer() {
    if (RefreshTick == 7) {
        IPAddressEdit->clear();
        SubMaskEdit->clear();
        RefreshTick = 0;
    }
    try {
        if (lanRequest_) lanRequest_->Get();
        if (ledRequest_) ledRequest_->Get();
    } catch (const HvException& e) {
        MainStatusBar->SetSimpleText(QString::fromStdString(e.Text()));
    }
    ++RefreshTick;
}

void TMainForm::RunCommand(const char* saveAct, const char* discard, int count, const QString& line2) {
    // A command the device refused (reported by the binding) has nothing to wait for.
    if (!commandRequest_) return;
    kApplyOptions.SelectIn(*Cbox_SaveAct, saveAct);
    kApplyOptions.SelectIn(*Cbox_Discard, discard);
    kRebootOptions.SelectIn(*Cbox_Restart, "nothing");
    try {
        if (!commandRequest_->Set(1, 1, {}, nullptr)) return;
    } catch (const HvException& e) {
        HvDialogs::FrameworkMessage(this, QString::fromStdString(e.Text()));
        return;
    }
    TFM_Waiting::Run(this, count, {}, line2, kPowerOffLine);
}

void TMainForm::SaveandActivate1Click() {
    RunCommand("apply", "nothing", 20, QStringLiteral("The device is activate..."));
}

void TMainForm::DiscardChanges1Click() {
    RunCommand("nothing", "apply", 50, QStringLiteral("The device is rebooting..."));
}

void TMainForm::DiscoverPcAddresses(QStringList& result) { pc_.Discover(LogDirectory, result); }

void TMainForm::BuildMenu() {
    static const MenuItem kItems[] = {
        {"Home", "Information", "Information1Click"},
        {"Home", "Wireless", "hWirelessBand1Click"},
        {"Home", "LAN", "hLan1Click"},
        {"Advanced", "Performance", "adPerformance1Click"},
        {"Advanced/Filter", "Wireless MAC ACL", "Mac1Click"},
        {"Advanced/Filter", "WLAN Partition", "WLANPartition1Click"},
        {"Advanced", "Multi-SSID", "Ad_MultiSSIDClick"},
        {"Advanced", "DHCP Server", "DHCPServer1Click"},
        {"Advanced", "Intrusion", "Intrusion1Click"},
        {"Advanced", "Schedule", "Scheduling1Click"},
        {"Advanced", "QoS", "QosSetting1Click"},
        {"Advanced", "VLAN", "VlanSetting1Click"},
        {"Advanced", "AP Array", "mniAPArray1Click"},
        {"Advanced", "ARP Spoofing Prevention", "ARPSpoofingPreventionSettings1Click"},
        {"Tools", "Administration", "tAdmin1Click"},
        {"Tools", "System Settings", "tSystem1Click"},
        {"Tools", "Firmware and SSL", "Firmware1Click"},
        {"Tools", "Time and Date", "TimeClick"},
        {"Tools", "Configuration File", "tUpdate1Click"},
        {"Configuration", "Save and Activate", "SaveandActivate1Click"},
        {"Configuration", "Discard Changes", "DiscardChanges1Click"},
        {"Status", "Device Information", "stEthernet1Click"},
        {"Status", "Client Information", "Client1Click"},
        {"Status", "WDS Information", "WDSInformation1Click"},
        {"Status/Stats", "Ethernet", "Ethernet1Click"},
        {"Status/Stats", "WLAN", "WLAN1Click"},
        {"Status/Log", "View Log", "ViewLog1Click"},
        {"Status/Log", "Log Settings", "LogSettings1Click"},
        {"Help", "About", "About1Click"},
    };
    QHash<QString, QMenu*> menus;
    for (const MenuItem& item : kItems) {
        const QString path = QString::fromLatin1(item.path);
        QMenu* menu = menus.value(path);
        if (!menu) {
            const qsizetype slash = path.indexOf(u'/');
            menu = slash < 0 ? menuBar()->addMenu(path) : menus.value(path.left(slash))->addMenu(path.mid(slash + 1));
            menus.insert(path, menu);
        }
        QAction* action = menu->addAction(QString::fromLatin1(item.caption));
        const QString handler = QString::fromLatin1(item.handler);
        action->setObjectName(handler);
        connect(action, &QAction::triggered, this, [this, handler] { OpenPage(handler); });
    }
    // Pages register before the window exists; anything else stays disabled until built.
    static const QStringList kBuiltIn = {"tSystem1Click", "SaveandActivate1Click", "DiscardChanges1Click",
                                         "About1Click"};
    for (QAction* action : findChildren<QAction*>())
        if (!action->objectName().isEmpty() && !action->menu())
            action->setEnabled(kBuiltIn.contains(action->objectName()) || Pages().contains(action->objectName()));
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
