// The shell against a simulated access point: start-up, lamps, configuration commands,
// system settings and the two status pages.
#include "HvLamp.h"
#include "HvScriptedDialogs.h"
#include "HvSslKeyRebootState.h"
#include "HvStatusBar.h"
#include "SimPeer.h"
#include "TFM_DevInfo.h"
#include "TFM_Information.h"
#include "TFM_Sytem.h"
#include "TFM_Waiting.h"
#include "TMainForm.h"
#include "TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QTimer>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include <sstream>
#include <sys/stat.h>

using namespace std::chrono_literals;
using tarvo::test::TempDir;
using tarvo::test::WaitUntil;
using tarvo::test::WriteFile;

namespace {
const std::string kPrivate = "1.3.6.1.4.1.171.10.37.35.";

// The per-user and per-machine places of one module, all inside a scratch folder, and a
// ".cfg" that points the module at the simulator's port.
class ModuleHome {
public:
    explicit ModuleHome(int agentPort) {
        for (const char* sub : {"run", "data", "state"})
            ::mkdir(dir_.File(sub).c_str(), 0700);
        qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(dir_.File("run")));
        qputenv("XDG_DATA_HOME", QByteArray::fromStdString(dir_.File("data")));
        qputenv("XDG_STATE_HOME", QByteArray::fromStdString(dir_.File("state")));
        WriteFile(dir_.File("registry.ini"), "[SOFTWARE\\Halvek\\Pellis5.1\\MibFile]\nPath=" + dir_.Path() + "/\n");
        qputenv("TARVO_REGISTRY", QByteArray::fromStdString(dir_.File("registry.ini")));
        WriteFile(dir_.File("127.0.0.1.cfg"), "[Program Information]\nAgentPort=" + std::to_string(agentPort) +
                                                  "\nVersion=1\nContextName=\nContextEngineID=\nSecurityModel=1\n"
                                                  "SecurityLevel=0\nSecurityName=\nAuthProtocol=0\nPrivProtocol=0\n");
    }
    const TempDir& Dir() const { return dir_; }

private:
    TempDir dir_;
};

class MainForm : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(sim.Up());
        TFM_Waiting::TickMs = 5;
    }
    void TearDown() override { TFM_Waiting::TickMs = 1200; }

    TMainForm& Start() {
        form = std::make_unique<TMainForm>(QStringList{"/I127.0.0.1", "/Rrdcomm", "/Wwrcommu"});
        form->PollTimeout = 50;
        EXPECT_TRUE(form->Started());
        return *form;
    }
    bool AllLampsBlack() const {
        return !form->DeviceAlive && form->LED_Power->Color() == HvLamp::Black &&
               form->LED_APstatus->Color() == HvLamp::Black && form->LED_24GLan->Color() == HvLamp::Black &&
               form->LED_5GLan->Color() == HvLamp::Black;
    }
    bool PollAnswered() const {
        return form->DeviceAlive && form->LED_Power->IsLime() && form->LED_APstatus->IsLime() &&
               form->MainStatusBar->SimpleText().contains("Receive at");
    }

    SimPeer sim;
    ModuleHome home{sim.Port()};
    HvScriptedDialogs dialogs;
    std::unique_ptr<TMainForm> form;
};

TEST_F(MainForm, StartsAgainstTheDeviceAndReadsItsValues) {
    TMainForm& f = Start();
    EXPECT_EQ(f.windowTitle(), "Tarvo : 127.0.0.1");
    EXPECT_EQ(f.AgentAddressText, "127.0.0.1");
    EXPECT_EQ(TMainForm::Current(), &f);
    EXPECT_EQ(f.IPAddressEdit->text(), "192.168.0.50");
    EXPECT_EQ(f.SubMaskEdit->text(), "255.255.255.0");
    EXPECT_EQ(f.Ed_SysIpaddress->text(), "192.168.0.50");
    EXPECT_EQ(f.CB_Led2dot4G->currentText(), "blinking");
    EXPECT_EQ(f.CB_Led5G->currentText(), "disable");
    EXPECT_TRUE(QFileInfo(f.LogDirectory).isDir());
    EXPECT_TRUE(f.LogDirectory.endsWith("/Tarvo"));
    EXPECT_TRUE(dialogs.Boxes().isEmpty()) << dialogs.Texts().join('|').toStdString();

    ASSERT_TRUE(WaitUntil([&] { return PollAnswered(); }, 10s)) << f.MainStatusBar->SimpleText().toStdString();
    // 2.4 GHz blinks (lime and black in turn), 5 GHz is disabled and hidden.
    bool sawLime = false, sawBlack = false;
    WaitUntil(
        [&] {
            sawLime |= f.LED_24GLan->IsLime();
            sawBlack |= f.LED_24GLan->Color() == HvLamp::Black;
            return sawLime && sawBlack;
        },
        5s);
    EXPECT_TRUE(sawLime && sawBlack);
    EXPECT_FALSE(f.LED_24GLan->isHidden());
    EXPECT_TRUE(f.LED_5GLan->isHidden());
    EXPECT_EQ(f.LED_5GLan->toolTip(), "5 GHz wireless lamp: off");
}

TEST_F(MainForm, LampsGoBlackWhileTheDeviceIsSilentAndComeBack) {
    TMainForm& f = Start();
    ASSERT_TRUE(WaitUntil([&] { return PollAnswered(); }, 10s));
    ASSERT_EQ(sim.Control("drop 1"), "ok");
    ASSERT_TRUE(WaitUntil([&] { return AllLampsBlack(); }, 30s));
    EXPECT_EQ(f.LED_Power->accessibleName(), "Power lamp: dark");
    EXPECT_FALSE(f.MainStatusBar->SimpleText().contains("Receive at"));
    ASSERT_EQ(sim.Control("drop 0"), "ok");
    EXPECT_TRUE(WaitUntil([&] { return PollAnswered(); }, 30s));
}

// The SET log lines of the PDUs the device received: "pdu N" then "OID|TAG|VALUE".
std::vector<std::string> Lines(const std::string& reply) {
    std::vector<std::string> lines;
    std::istringstream in(reply);
    std::string line;
    std::getline(in, line);  // "ok N"
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

TEST_F(MainForm, SaveAndDiscardSendOneSetEachThenWait) {
    TMainForm& f = Start();
    struct Case {
        void (TMainForm::*command)();
        const char* apply;
        const char* discard;
        const char* line2;
    };
    const Case cases[] = {
        {&TMainForm::SaveandActivate1Click, "1", "0", "The device is activate..."},
        {&TMainForm::DiscardChanges1Click, "0", "1", "The device is rebooting..."},
    };
    for (const Case& c : cases) {
        // The device is silent for a while after each command; the countdown here is faster.
        ASSERT_TRUE(WaitUntil([&] { return sim.Control("quiet") == "ok 0"; }, 10s));
        ASSERT_EQ(sim.Control("setlog clear"), "ok");
        QString shownLine2, shownLine3;
        int shownCount = 0;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (auto* w = qobject_cast<TFM_Waiting*>(QApplication::activeModalWidget()); w && shownCount == 0) {
                shownLine2 = w->Label2->text();
                shownLine3 = w->Label3->text();
                shownCount = w->CountDown;
            }
        });
        watch.start(1);
        (f.*c.command)();
        watch.stop();
        EXPECT_EQ(shownLine2, c.line2);
        EXPECT_EQ(shownLine3, "Please DO NOT POWER OFF the device");
        EXPECT_GT(shownCount, 0);
        const std::vector<std::string> expected = {
            "pdu 3",
            kPrivate + "4.2.3.0|2|" + c.apply,
            kPrivate + "4.2.4.0|2|" + c.discard,
            kPrivate + "4.2.1.0|2|0",
        };
        EXPECT_EQ(Lines(sim.SetLog()), expected);
    }
}

TEST_F(MainForm, WaitingDialogSendsItsOwnRestartOnceOnTheSecondTick) {
    TMainForm& f = Start();
    ASSERT_EQ(sim.Control("setlog clear"), "ok");
    TFM_Waiting waiting(&f);
    waiting.CountDown = 5;
    waiting.Timer1->stop();
    waiting.show();
    waiting.Timer1Timer();
    EXPECT_EQ(Lines(sim.SetLog()), std::vector<std::string>{});
    waiting.Timer1Timer();
    const std::vector<std::string> restart = {"pdu 1", kPrivate + "4.3.2.5.0|2|4"};
    EXPECT_TRUE(WaitUntil([&] { return Lines(sim.SetLog()) == restart; }, 10s)) << sim.SetLog();
    waiting.Timer1Timer();
    waiting.Timer1Timer();
    QCoreApplication::processEvents();
    EXPECT_EQ(Lines(sim.SetLog()), restart);
}

TEST_F(MainForm, SecondModuleForTheSameAddressIsRefused) {
    Start();
    TMainForm second(QStringList{"/I127.0.0.1", "/Rrdcomm"});
    EXPECT_FALSE(second.Started());
    ASSERT_EQ(dialogs.Boxes().size(), 1);
    EXPECT_EQ(dialogs.Boxes()[0].caption, "Warning");
    EXPECT_EQ(dialogs.Boxes()[0].text, "Another Tarvo module is running!");
    EXPECT_EQ(TMainForm::Current(), form.get());
    EXPECT_FALSE(second.LedBlink->isActive());
}

TEST_F(MainForm, RefusesToStartWithoutArgumentsOrWithABadSwitch) {
    TMainForm none{QStringList{}};
    EXPECT_FALSE(none.Started());
    TMainForm bad{QStringList{"/I127.0.0.1", "/vthree"}};
    EXPECT_FALSE(bad.Started());
    TMainForm path{QStringList{"/I../127.0.0.1", "/Rrdcomm"}};
    EXPECT_FALSE(path.Started());
    EXPECT_EQ(dialogs.Texts(), (QStringList{"This module is only used in the Pellis or HP-Openview.",
                                            "The launch switch \"/v\" needs a whole number from 0 to 255.",
                                            "The launch switch \"/I\" needs an IP address or host name; "
                                            "\"/\", \"\\\" and \"..\" are not allowed in it."}));
    EXPECT_EQ(TMainForm::Current(), nullptr);
}

TEST_F(MainForm, MenuEnablesOnlyItemsWithAPage) {
    TMainForm::RegisterPage("Information1Click", [](QWidget* p) { return new TFM_Information(p); });
    TMainForm& f = Start();
    for (const char* enabled : {"Information1Click", "tSystem1Click", "SaveandActivate1Click", "About1Click"})
        EXPECT_TRUE(f.MenuAction(enabled)->isEnabled()) << enabled;
    EXPECT_FALSE(f.MenuAction("hWirelessBand1Click")->isEnabled());
    EXPECT_EQ(f.MenuAction("LogSettings1Click")->text(), "Log Settings");
}

TEST_F(MainForm, SystemSettingsWriteOnlyTheirOwnVariable) {
    TMainForm& f = Start();
    TFM_Sytem page(&f);
    ASSERT_EQ(sim.Control("setlog clear"), "ok");

    dialogs.QueueAnswer(HvDialogs::AnswerCancel);
    page.Button1Click();
    EXPECT_EQ(dialogs.Boxes().back().text, "Device will reboot, continue?");
    EXPECT_EQ(Lines(sim.SetLog()), std::vector<std::string>{});
    EXPECT_EQ(page.CB_Restart->currentText(), "reboot");

    page.Bt_LanguageClearClick();
    EXPECT_EQ(dialogs.Boxes().back().text, "Clear the language pack ?");
    EXPECT_EQ(Lines(sim.SetLog()), (std::vector<std::string>{"pdu 1", kPrivate + "4.2.5.0|2|1"}));

    ASSERT_EQ(sim.Control("setlog clear"), "ok");
    SslKeyRebootState = 0;
    page.Button1Click();
    EXPECT_EQ(Lines(sim.SetLog()), (std::vector<std::string>{"pdu 1", kPrivate + "4.2.1.0|2|1"}));
    EXPECT_EQ(SslKeyRebootState, 2);

    ASSERT_TRUE(WaitUntil([&] { return sim.Control("quiet") == "ok 0"; }, 10s));
    ASSERT_EQ(sim.Control("setlog clear"), "ok");
    SslKeyRebootState = 0;
    page.Button2Click();
    EXPECT_EQ(dialogs.Boxes().back().text, "Restore to Factory Default Settings?");
    EXPECT_EQ(Lines(sim.SetLog()), (std::vector<std::string>{"pdu 1", kPrivate + "4.2.2.0|2|1"}));
    EXPECT_EQ(SslKeyRebootState, 0);
}

TEST_F(MainForm, InformationPageChecksInOrderThenWritesThreeValues) {
    TMainForm& f = Start();
    TFM_Information page(&f);
    ASSERT_TRUE(WaitUntil([&] { return page.Ed_SN->text() == "tarvo-ap"; }, 10s));
    EXPECT_EQ(page.Ed_SD->text(), "Tarvo AP-3690 Dual Band Wireless N Access Point");
    EXPECT_EQ(page.Ed_SO->text(), "1.3.6.1.4.1.171.10.37.35.1");
    EXPECT_FALSE(page.Ed_SU->text().isEmpty());
    ASSERT_EQ(sim.Control("setlog clear"), "ok");

    const QString e9 = QString::fromLatin1("caf\xE9");
    struct Case {
        QString contact, name, location;
        const char* title;
        const char* text;
    };
    const Case refused[] = {
        {"a", "", "b", "Warning", "The System Name field can not be blank!"},
        {"a", " ap", " b", "Warning", "The first character of System Name can not be blank!"},
        {"a", "ap", " b", "Warning", "The first character of Location can not be blank!"},
        {e9, e9, e9, "Warning", "Please input valid Location!"},
        {e9, e9, "b", "Warning", "Please input valid System Name!"},
        {e9, "ap", "b", "Warning", "Please input valid System Contact!"},
    };
    for (const Case& c : refused) {
        page.Ed_SC->setText(c.contact);
        page.Ed_SN->setText(c.name);
        page.Ed_SL->setText(c.location);
        dialogs.Clear();
        page.Btn_SaClick();
        ASSERT_EQ(dialogs.Boxes().size(), 1) << c.text;
        EXPECT_EQ(dialogs.Boxes()[0].caption, c.title);
        EXPECT_EQ(dialogs.Boxes()[0].text, c.text);
    }
    EXPECT_EQ(Lines(sim.SetLog()), std::vector<std::string>{});

    const QString location32(32, u'L');
    page.Ed_SL->setText(location32 + "X");
    EXPECT_EQ(page.Ed_SL->text(), location32);  // the edit takes no 33rd character
    page.Ed_SC->setText("");
    page.Ed_SN->setText("ap 7");
    dialogs.Clear();
    page.Btn_SaClick();
    EXPECT_TRUE(dialogs.Boxes().isEmpty()) << dialogs.Texts().join('|').toStdString();
    ASSERT_TRUE(WaitUntil([&] { return page.StatusBar->SimpleText() == "Save OK!"; }, 10s))
        << page.StatusBar->SimpleText().toStdString();
    EXPECT_EQ(Lines(sim.SetLog()),
              (std::vector<std::string>{"pdu 3", "1.3.6.1.2.1.1.4.0|4|", "1.3.6.1.2.1.1.5.0|4|ap 7",
                                        "1.3.6.1.2.1.1.6.0|4|" + location32.toStdString()}));
    page.Btn_ReClick();
    EXPECT_TRUE(WaitUntil([&] { return page.StatusBar->SimpleText() == "Get OK!"; }, 10s));
}

TEST_F(MainForm, DeviceInformationShowsTheSummary) {
    Start();
    {
        TFM_DevInfo page(form.get());
        EXPECT_EQ(page.Ed_IPaddr->text(), "192.168.0.50");
        EXPECT_EQ(page.Ed_Gate->text(), "192.168.0.1");
        EXPECT_EQ(page.Ed_Mac->text(), "00AD24000001");
        EXPECT_EQ(page.Lab_Seccondary2->text(), "00AD24000003");
        EXPECT_EQ(page.Ed_SSID->text(), "tarvo");
        EXPECT_EQ(page.Ed_Channel->text(), "6");
        EXPECT_EQ(page.Ed_Sec->text(), "WPA2-Personal / AES");
        EXPECT_EQ(page.WirelessGroup->title(), "Wireless(2.4GHz)");
        EXPECT_EQ(page.Ed_Array->text(), "tarvo-array");
        EXPECT_EQ(page.Ed_Role->text(), "Master");
        EXPECT_EQ(page.Ed_Location->text(), "Server room 2");
        EXPECT_TRUE(WaitUntil([&] { return page.Ed_Firmware->text() == "2.10.015"; }, 10s));
    }
    for (const std::string& set : {
             "set " + kPrivate + "5.1.2.1.1.4.1|64|0.0.0.0",
             "set " + kPrivate + "5.1.2.1.1.5.1|4x|000000000000",
             "set " + kPrivate + "5.1.2.1.1.12.1|4x|000000000000",
             "set " + kPrivate + "2.1.3.3.2.1.1.1.1|2|1",
             "set " + kPrivate + "2.1.3.3.2.1.1.2.1|2|1",
             "set " + kPrivate + "3.3.3.1.12.1.1|2|1",
             "set " + kPrivate + "3.3.3.1.8.1.1|4|abcdefghijklm",
             "set " + kPrivate + "2.1.3.3.1.1.1.34.1|2|1",
         })
        ASSERT_EQ(sim.Control(set), "ok") << set;
    TFM_DevInfo page(form.get());
    EXPECT_EQ(page.Ed_Gate->text(), "N/A");
    EXPECT_EQ(page.LAB_Primary->text(), "000000000000");  // the primary address is shown as it is
    EXPECT_EQ(page.Lab_Seccondary2->text(), "N/A");
    EXPECT_EQ(page.Ed_Sec->text(), "Open / 128bits");
    EXPECT_EQ(page.WirelessGroup->title(), "Wireless(5GHz)");
    EXPECT_TRUE(page.ED_Key->text().isEmpty());
}

TEST_F(MainForm, WindowAndPagesRender) {
    TMainForm& f = Start();
    f.show();
    ASSERT_TRUE(WaitUntil([&] { return PollAnswered(); }, 10s));
    TFM_Information info(&f);
    TFM_DevInfo dev(&f);
    info.show();
    dev.show();
    ASSERT_TRUE(WaitUntil([&] { return !info.Ed_SN->text().isEmpty() && !dev.Ed_Firmware->text().isEmpty(); }, 10s));
    const QString dir = qEnvironmentVariable("TARVO_SCREENSHOT_DIR");
    const std::pair<QWidget*, const char*> shots[] = {
        {&f, "main-window"}, {&info, "information"}, {&dev, "device-information"}};
    for (const auto& [widget, name] : shots) {
        const QImage image = widget->grab().toImage();
        ASSERT_FALSE(image.isNull()) << name;
        EXPECT_GT(image.width(), 200) << name;
        // Not one flat colour: something was drawn.
        const QRgb first = image.pixel(0, 0);
        bool varied = false;
        for (int y = 0; y < image.height() && !varied; y += 3)
            for (int x = 0; x < image.width() && !varied; x += 3)
                varied = image.pixel(x, y) != first;
        EXPECT_TRUE(varied) << name;
        if (!dir.isEmpty()) image.save(dir + u'/' + QString::fromLatin1(name) + ".png");
    }
}

TEST(ModuleProcess, ArgumentsLeaveTheCommandLine) {
    SimPeer sim;
    ASSERT_TRUE(sim.Up());
    ModuleHome home(sim.Port());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    tarvo::test::ChildProcess module(
        {tarvo::test::BinDir() + "/tarvo-module", "/I127.0.0.1", "/Rrdcomm", "/Wsecret-write-community", "/v1"});
    const std::string cmdline = "/proc/" + std::to_string(module.Pid()) + "/cmdline";
    ASSERT_TRUE(WaitUntil(
        [&] {
            const std::string text = tarvo::test::ReadFile(cmdline);
            return module.Running() && text.find("tarvo-module") != std::string::npos &&
                   text.find("secret-write-community") == std::string::npos && text.find("/I127") == std::string::npos;
        },
        20s))
        << module.Output();
    EXPECT_TRUE(module.Running());
}
}  // namespace
