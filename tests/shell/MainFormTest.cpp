// SPDX-License-Identifier: GPL-3.0-or-later
// The shell against a simulated access point: start-up, lamps, configuration commands,
// system settings and the two status pages.
#include "HvLamp.h"
#include "HvScriptedDialogs.h"
#include "HvSslKeyRebootState.h"
#include "HvStatusBar.h"
#include "PageFixture.h"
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

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <sys/stat.h>

using namespace std::chrono_literals;
using tarvo::test::TempDir;
using tarvo::test::WaitUntil;
using tarvo::test::WriteFile;

namespace {
// Drives TMainForm and its pages against SimPeer, a simulated agent that the tests steer through
// Control commands such as drop, delay, error, set, quiet and setlog. The MainForm fixture brings
// the peer up and shrinks the static TFM_Waiting::TickMs and TMainForm::PollTimeout, so countdowns
// and failed polls come quickly, then restores them. HvScriptedDialogs records message boxes
// instead of showing them and hands out queued answers. Most checks wait with WaitUntil for the
// form's asynchronous reads and polls. The peer's set log, read through Lines, shows which
// variables each command wrote. The last two tests run without the fixture: one starts the module
// as a separate process, and the other builds ".cfg" files key by key.
const std::string kPrivate = "1.3.6.1.4.1.171.10.37.35.";

using tarvo::test::ModuleHome;

// Each test gets its own peer, ModuleHome, scripted dialogs and form.
class MainForm : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(sim.Up());
        // These statics are shared by every form in the process. They are put back to 1200 and
        // 3000 in TearDown, so the short values do not carry into later tests.
        TFM_Waiting::TickMs = 5;
        TMainForm::PollTimeout = 50;
    }
    void TearDown() override {
        TFM_Waiting::TickMs = 1200;
        TMainForm::PollTimeout = 3000;
    }

    TMainForm& Start() {
        // The address and the read and write communities the peer is expected to accept. EXPECT
        // rather than ASSERT lets the caller still get the form when start-up fails.
        form = std::make_unique<TMainForm>(QStringList{"/I127.0.0.1", "/Rrdcomm", "/Wwrcommu"});
        EXPECT_TRUE(form->Started());
        return *form;
    }
    // True only when the form treats the device as gone and all four lamps are black. The wireless
    // lamps count even while hidden.
    bool AllLampsBlack() const {
        return !form->DeviceAlive && form->LED_Power->Color() == HvLamp::Black &&
               form->LED_APstatus->Color() == HvLamp::Black && form->LED_24GLan->Color() == HvLamp::Black &&
               form->LED_5GLan->Color() == HvLamp::Black;
    }
    // The exact status text of a failed poll. It is built with the peer's port, so it matches
    // whichever port the peer took.
    QString NoAnswer() const {
        return QStringLiteral(
                   "(SNMPClass) SNMP request timed out! 127.0.0.1:%1 does not answer with these credentials (SNMPv2c, "
                   "read community), or it is off or out of reach.")
            .arg(sim.Port());
    }
    // A successful poll: the device is alive, the power and AP-status lamps are lime, and the
    // status bar shows a receive time.
    bool PollAnswered() const {
        return form->DeviceAlive && form->LED_Power->IsLime() && form->LED_APstatus->IsLime() &&
               form->MainStatusBar->SimpleText().contains("Receive at");
    }

    // Members are built in this order and destroyed in reverse. The form therefore goes first,
    // before the dialog recorder, the home and the peer. home needs sim.Port(), so sim must stay
    // declared above it.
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
    // Start-up reads run in the background, so fields are only compared once none is outstanding.
    ASSERT_TRUE(WaitUntil([&] { return !f.ReadsOutstanding(); }));
    // These are the values the peer serves. Ed_SysIpaddress shows the same address as
    // IPAddressEdit.
    EXPECT_EQ(f.IPAddressEdit->text(), "192.168.0.50");
    EXPECT_EQ(f.SubMaskEdit->text(), "255.255.255.0");
    EXPECT_EQ(f.Ed_SysIpaddress->text(), "192.168.0.50");
    EXPECT_EQ(f.CB_Led2dot4G->currentText(), "blinking");
    EXPECT_EQ(f.CB_Led5G->currentText(), "disable");
    EXPECT_TRUE(QFileInfo(f.LogDirectory).isDir());
    EXPECT_TRUE(f.LogDirectory.endsWith("/Tarvo"));
    // A normal start raises no message box; on failure, the recorded texts are printed.
    EXPECT_TRUE(dialogs.Boxes().isEmpty()) << dialogs.Texts().join('|').toStdString();

    // Polling runs separately from the start-up reads, so it is awaited on its own, for up to 10
    // s.
    ASSERT_TRUE(WaitUntil([&] { return PollAnswered(); }, 10s)) << f.MainStatusBar->SimpleText().toStdString();
    // 2.4 GHz blinks (lime and black in turn), 5 GHz is disabled and hidden.
    bool sawLime = false, sawBlack = false;
    // Blinking is sampled: both colours must be seen within 5 s. With the 500 ms LedBlink
    // interval, that allows many changes.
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
    // The lamps say what they show, not each change of colour.
    EXPECT_EQ(f.LED_24GLan->accessibleName(), "2.4 GHz: blinking");
    // The em dash is written as a Unicode escape. The tooltip must repeat the accessible name
    // exactly.
    EXPECT_EQ(f.LED_5GLan->accessibleName(), "5 GHz: off \u2014 switched off on the device");
    EXPECT_EQ(f.LED_5GLan->toolTip(), f.LED_5GLan->accessibleName());
    EXPECT_EQ(f.LED_Power->accessibleDescription(), "Power lamp on the access point's front panel, on.");
}

TEST_F(MainForm, WindowIsUpAtOnceAgainstASilentDeviceAndFillsInWhenItAnswers) {
    // "drop 1" makes the peer ignore requests until "drop 0", so the form starts against silence.
    ASSERT_EQ(sim.Control("drop 1"), "ok");
    TMainForm& f = Start();
    // The start-up reads are out, not waited for: a blocking start would have left "(NULL)".
    EXPECT_TRUE(f.ReadsOutstanding());
    EXPECT_TRUE(f.IPAddressEdit->text().isEmpty());
    // The poll's time-out runs out while the reads with their long time-outs still wait.
    ASSERT_TRUE(WaitUntil([&] { return AllLampsBlack(); }, 30s));
    EXPECT_TRUE(f.ReadsOutstanding());
    EXPECT_EQ(f.MainStatusBar->SimpleText().toStdString(), NoAnswer().toStdString());
    // A failed read leaves what a failed blocking read leaves.
    ASSERT_TRUE(WaitUntil([&] { return f.IPAddressEdit->text() == "(NULL)"; }, 30s));
    EXPECT_EQ(f.SubMaskEdit->text(), "(NULL)");

    // The peer answers again, and the poll must recover without any action from the test.
    ASSERT_EQ(sim.Control("drop 0"), "ok");
    EXPECT_TRUE(WaitUntil([&] { return PollAnswered(); }, 30s));
    // The refresh goes on beside the start-up reads that still wait for their retry.
    EXPECT_TRUE(WaitUntil([&] { return f.IPAddressEdit->text() == "192.168.0.50"; }, 30s));
    EXPECT_TRUE(WaitUntil([&] { return f.CB_Led2dot4G->currentText() == "blinking"; }, 30s));
}

TEST_F(MainForm, ControlsCarryTheirNames) {
    TMainForm& f = Start();
    EXPECT_EQ(f.objectName(), "MainForm");
    // Each entry gives the objectName to find, the exact class the widget must have, and whether
    // it starts hidden.
    struct Named {
        const char* name;
        const char* className;
        bool hidden;
    };
    const Named controls[] = {
        {"MainStatusBar", "HvStatusBar", false}, {"LED_Power", "HvLamp", false},
        {"LED_APstatus", "HvLamp", false},       {"LED_24GLan", "HvLamp", false},
        {"LED_5GLan", "HvLamp", false},          {"IPAddressEdit", "QLineEdit", true},
        {"SubMaskEdit", "QLineEdit", true},      {"Ed_SysIpaddress", "QLineEdit", true},
        {"Cbox_SaveAct", "QComboBox", true},     {"Cbox_Discard", "QComboBox", true},
        {"Cbox_Restart", "QComboBox", true},     {"CB_Led2dot4G", "QComboBox", true},
        {"CB_Led5G", "QComboBox", true},
    };
    for (const Named& c : controls) {
        // findChild searches all descendants by objectName, so a renamed control fails here.
        const auto* w = f.findChild<QWidget*>(c.name);
        ASSERT_NE(w, nullptr) << c.name;
        // className() is that of the most derived class, so a subclass of the expected type would
        // not match.
        EXPECT_STREQ(w->metaObject()->className(), c.className) << c.name;
        EXPECT_EQ(w->isHidden(), c.hidden) << c.name;
    }
    // Timers are found by objectName and must run at these intervals, in milliseconds.
    for (const auto& [name, interval] : {std::pair{"LedStatus", 2000}, {"LedBlink", 500}, {"Timer1", 2000}}) {
        const auto* timer = f.findChild<QTimer*>(name);
        ASSERT_NE(timer, nullptr) << name;
        EXPECT_EQ(timer->interval(), interval) << name;
    }
    // Every handler name must have a menu action, whether or not a page is registered for it.
    for (const char* handler : {"Information1Click",
                                "hWirelessBand1Click",
                                "hLan1Click",
                                "adPerformance1Click",
                                "Mac1Click",
                                "WLANPartition1Click",
                                "Ad_MultiSSIDClick",
                                "DHCPServer1Click",
                                "Intrusion1Click",
                                "Scheduling1Click",
                                "QosSetting1Click",
                                "VlanSetting1Click",
                                "mniAPArray1Click",
                                "ARPSpoofingPreventionSettings1Click",
                                "tAdmin1Click",
                                "tSystem1Click",
                                "Firmware1Click",
                                "TimeClick",
                                "tUpdate1Click",
                                "SaveandActivate1Click",
                                "DiscardChanges1Click",
                                "stEthernet1Click",
                                "Client1Click",
                                "WDSInformation1Click",
                                "Ethernet1Click",
                                "WLAN1Click",
                                "ViewLog1Click",
                                "LogSettings1Click",
                                "About1Click"})
        EXPECT_NE(f.MenuAction(handler), nullptr) << handler;
}

TEST_F(MainForm, AWrongCommunityIsNamedByTheFirstFailedPoll) {
    // The peer does not accept this read community, so start-up plays out like a silent device.
    form = std::make_unique<TMainForm>(QStringList{"/I127.0.0.1", "/Rnot-the-community", "/Wwrcommu"});
    ASSERT_TRUE(form->Started());
    // Something is said at once, and nothing waits: the start-up reads are out.
    EXPECT_EQ(form->MainStatusBar->SimpleText(), "Asking 127.0.0.1 for its state...");
    EXPECT_TRUE(form->ReadsOutstanding());
    ASSERT_TRUE(WaitUntil([&] { return AllLampsBlack(); }, 30s));
    EXPECT_EQ(form->MainStatusBar->SimpleText().toStdString(), NoAnswer().toStdString());
    // The failure message must not echo the community value.
    EXPECT_FALSE(form->MainStatusBar->SimpleText().contains("not-the-community"));
}

TEST_F(MainForm, LampsGoBlackWhileTheDeviceIsSilentAndComeBack) {
    TMainForm& f = Start();
    // The device is silenced only after one good poll, so the change to black is a reaction rather
    // than the starting state.
    ASSERT_TRUE(WaitUntil([&] { return PollAnswered(); }, 10s));
    ASSERT_EQ(sim.Control("drop 1"), "ok");
    ASSERT_TRUE(WaitUntil([&] { return AllLampsBlack(); }, 30s));
    // Silence puts a reason into the lamps' names and descriptions, and the receive time leaves
    // the status bar.
    EXPECT_EQ(f.LED_Power->accessibleName(), "Power: off \u2014 device not answering");
    EXPECT_EQ(f.LED_24GLan->accessibleDescription(),
              "2.4 GHz lamp on the access point's front panel, off: device not answering.");
    EXPECT_FALSE(f.MainStatusBar->SimpleText().contains("Receive at"));
    ASSERT_EQ(sim.Control("drop 0"), "ok");
    EXPECT_TRUE(WaitUntil([&] { return PollAnswered(); }, 30s));
}

// A lamp never looks lit while the device is silent: dark from the start, while the first
// poll waits, and after it failed.
TEST_F(MainForm, LampsAreDarkUntilTheDeviceAnswers) {
    // Silent from the very start, so no poll ever succeeds in this test.
    ASSERT_EQ(sim.Control("drop 1"), "ok");
    TMainForm& f = Start();
    f.show();
    // A lamp counts as dark only when its colour, the centre pixel of a rendered image and its
    // state text all agree it is not lit. const_cast is needed because grab() is not const.
    const auto dark = [](const HvLamp* lamp) {
        const QImage shot = const_cast<HvLamp*>(lamp)->grab().toImage();
        return lamp->Color() == HvLamp::Black && shot.pixelColor(shot.rect().center()) == QColor(Qt::black) &&
               lamp->StateText() != "on";
    };
    // Checked right after start-up, while the first poll still waits: only the power and AP-status
    // lamps here.
    for (const HvLamp* lamp : {f.LED_Power, f.LED_APstatus})
        EXPECT_TRUE(dark(lamp)) << lamp->objectName().toStdString();
    ASSERT_TRUE(WaitUntil([&] { return AllLampsBlack(); }, 30s));
    // After the failed poll, all four lamps must be dark.
    for (const HvLamp* lamp : {f.LED_Power, f.LED_APstatus, f.LED_24GLan, f.LED_5GLan})
        EXPECT_TRUE(dark(lamp)) << lamp->objectName().toStdString();
}

// The blink timer wakes the module only while a wireless lamp blinks, and never while the
// device is silent.
TEST_F(MainForm, BlinkTimerRunsOnlyWhileALampBlinks) {
    TMainForm& f = Start();
    // The peer variable behind the 2.4 GHz lamp setting, written as "OID|TAG|" and ready for a
    // value. As the waits below require, 0 hides the lamp and stops the blink timer, and 1 brings
    // both back.
    const std::string led24 = kPrivate + "5.1.2.1.1.6.1|2|";
    // Starts from the answered state, in which the 2.4 GHz lamp blinks as the peer serves it.
    ASSERT_TRUE(WaitUntil([&] { return PollAnswered() && f.LedBlink->isActive() && !f.LED_24GLan->isHidden(); }, 10s));
    ASSERT_EQ(sim.Control("set " + led24 + "0"), "ok");
    ASSERT_TRUE(WaitUntil([&] { return !f.LedBlink->isActive() && f.LED_24GLan->isHidden(); }, 20s));
    // The power lamp stays lit; only the blinking stops.
    EXPECT_TRUE(f.LED_Power->IsLime());
    ASSERT_EQ(sim.Control("set " + led24 + "1"), "ok");
    ASSERT_TRUE(WaitUntil([&] { return f.LedBlink->isActive() && !f.LED_24GLan->isHidden(); }, 20s));
    // Silence stops the blink timer too, even though the setting on the peer still says blinking.
    ASSERT_EQ(sim.Control("drop 1"), "ok");
    ASSERT_TRUE(WaitUntil([&] { return AllLampsBlack() && !f.LedBlink->isActive(); }, 30s));
}

// The SET log lines of the PDUs the device received: "pdu N" then "OID|TAG|VALUE".
std::vector<std::string> Lines(const std::string& reply) {
    // Drops the reply's first line and returns every following line unchanged, so an empty log
    // gives an empty vector.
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
    // command is a pointer to a member function, so both menu commands run through one loop body.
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
        // Clears the peer's log, so only this command's PDU is compared.
        ASSERT_EQ(sim.Control("setlog clear"), "ok");
        QString shownLine2, shownLine3;
        int shownCount = 0;
        // The waiting dialog is modal and runs its own event loop inside the command, so a 1 ms
        // timer inspects it from there. shownCount == 0 keeps only the first sighting, together
        // with the countdown it opened with.
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (auto* w = qobject_cast<TFM_Waiting*>(QApplication::activeModalWidget()); w && shownCount == 0) {
                shownLine2 = w->findChild<QLabel*>("Label2")->text();
                shownLine3 = w->findChild<QLabel*>("Label3")->text();
                shownCount = w->CountDown;
            }
        });
        watch.start(1);
        (f.*c.command)();
        // The countdown opens once the set is answered and has ended when nothing is modal.
        ASSERT_TRUE(WaitUntil([&] { return shownCount > 0 && !QApplication::activeModalWidget(); }, 30s));
        watch.stop();
        EXPECT_EQ(shownLine2, c.line2);
        EXPECT_EQ(shownLine3, "Please DO NOT POWER OFF the device");
        EXPECT_GT(shownCount, 0);
        // One PDU with three variables in this order: the apply and discard flags, swapped between
        // the two commands, then 0 for the third variable.
        const std::vector<std::string> expected = {
            "pdu 3",
            kPrivate + "4.2.3.0|2|" + c.apply,
            kPrivate + "4.2.4.0|2|" + c.discard,
            kPrivate + "4.2.1.0|2|0",
        };
        EXPECT_EQ(Lines(sim.SetLog()), expected);
    }
}

// Clicked again before the slow device has answered, a command is not sent a second time
// (the device would go silent twice); the status line says why nothing happened.
TEST_F(MainForm, ACommandClickedAgainBeforeTheAnswerIsSentOnce) {
    TMainForm& f = Start();
    ASSERT_TRUE(tarvo::test::BindingsSettle());
    ASSERT_EQ(sim.Control("setlog clear"), "ok");
    // Slows the peer's answers, so the second click arrives while the first set is still
    // unanswered.
    ASSERT_EQ(sim.Control("delay 300"), "ok");
    bool counted = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (qobject_cast<TFM_Waiting*>(QApplication::activeModalWidget())) counted = true;
    });
    watch.start(1);
    f.SaveandActivate1Click();
    // The second click is refused on the spot, and the status bar says why.
    f.SaveandActivate1Click();
    EXPECT_EQ(f.MainStatusBar->SimpleText().toStdString(), "Busy: still waiting for the device's answer.");
    // The countdown must have opened once and closed again.
    ASSERT_TRUE(WaitUntil([&] { return counted && !QApplication::activeModalWidget(); }, 30s));
    ASSERT_TRUE(tarvo::test::BindingsSettle());
    // Four lines are one PDU header plus its three variables, so the command went out once.
    EXPECT_EQ(Lines(sim.SetLog()).size(), 4u) << sim.SetLog();
    EXPECT_TRUE(dialogs.Boxes().isEmpty()) << dialogs.Texts().join('|').toStdString();
}

// A command the device refuses is reported, and no countdown runs as if it had worked.
TEST_F(MainForm, RefusedCommandsAreReportedAndNotWaitedFor) {
    TMainForm& f = Start();
    // A system page on the form, for the two commands that the page sends and that are answered at
    // once.
    TFM_Sytem page(&f);
    bool waited = false;
    QTimer watch;
    // If a countdown opens anyway, it is recorded and closed, so the test cannot hang on it.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (auto* w = qobject_cast<TFM_Waiting*>(QApplication::activeModalWidget())) {
            waited = true;
            w->HoldCount = 6;
            w->close();
        }
    });
    watch.start(1);
    struct Case {
        const char* oid;
        std::function<void()> command;
    };
    const Case cases[] = {
        {"4.2.3.0", [&] { f.SaveandActivate1Click(); }},
        {"4.2.4.0", [&] { f.DiscardChanges1Click(); }},
        {"4.2.1.0", [&] { page.Button1Click(); }},
        {"4.2.2.0", [&] { page.Button2Click(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.oid);
        // Makes the peer refuse sets of this one variable. The matching "0" command at the end of
        // the case lifts that again.
        ASSERT_EQ(sim.Control("error " + kPrivate + c.oid + " 5"), "ok");
        // Each case starts with no recorded boxes, no countdown seen, SslKeyRebootState at 0 and
        // an empty page status line.
        dialogs.Clear();
        waited = false;
        SslKeyRebootState = 0;
        page.StatusBar->SetSimpleText({});
        c.command();
        // The main window's commands are answered later, the page's at once; what follows
        // the report runs from the event loop.
        ASSERT_TRUE(WaitUntil([&] { return !dialogs.Texts().isEmpty(); }, 10s));
        QCoreApplication::processEvents();
        EXPECT_FALSE(waited);
        // A refused command must not move SslKeyRebootState the way an accepted reboot does.
        EXPECT_EQ(SslKeyRebootState, 0);
        const QStringList texts = dialogs.Texts();
        ASSERT_FALSE(texts.isEmpty());
        // The last box must not be the success message.
        EXPECT_FALSE(texts.back().contains("Ok!")) << texts.back().toStdString();
        ASSERT_EQ(sim.Control("error " + kPrivate + c.oid + " 0"), "ok");
    }
    // The page's status line carries the binding's report of its refused set.
    EXPECT_TRUE(page.StatusBar->SimpleText().startsWith("Set: ")) << page.StatusBar->SimpleText().toStdString();
    EXPECT_FALSE(page.StatusBar->SimpleText().contains("Ok!"));
}

TEST_F(MainForm, WaitingDialogSendsItsOwnRestartOnceOnTheSecondTick) {
    TMainForm& f = Start();
    ASSERT_EQ(sim.Control("setlog clear"), "ok");
    // A waiting dialog built directly rather than by a command.
    TFM_Waiting waiting(&f);
    waiting.CountDown = 5;
    // Its timer is stopped, so each tick below is the test calling Timer1Timer by hand.
    waiting.Timer1->stop();
    waiting.show();
    waiting.Timer1Timer();
    // The first tick sends nothing.
    EXPECT_EQ(Lines(sim.SetLog()), std::vector<std::string>{});
    waiting.Timer1Timer();
    // After the second tick, exactly one PDU with this single variable is expected.
    const std::vector<std::string> restart = {"pdu 1", kPrivate + "4.3.2.5.0|2|4"};
    // The set goes out asynchronously, so the log is awaited rather than read at once.
    EXPECT_TRUE(WaitUntil([&] { return Lines(sim.SetLog()) == restart; }, 10s)) << sim.SetLog();
    waiting.Timer1Timer();
    waiting.Timer1Timer();
    // The third and fourth ticks add nothing. processEvents lets any late send reach the log
    // before the check.
    QCoreApplication::processEvents();
    EXPECT_EQ(Lines(sim.SetLog()), restart);
}

TEST_F(MainForm, SecondModuleForTheSameAddressIsRefused) {
    Start();
    // Same address, built while the first form still lives: it is refused with one warning box.
    TMainForm second(QStringList{"/I127.0.0.1", "/Rrdcomm"});
    EXPECT_FALSE(second.Started());
    ASSERT_EQ(dialogs.Boxes().size(), 1);
    EXPECT_EQ(dialogs.Boxes()[0].caption, "Warning");
    EXPECT_EQ(dialogs.Boxes()[0].text, "Another Tarvo module is running!");
    // Current() still points to the first form.
    EXPECT_EQ(TMainForm::Current(), form.get());
    // The refused form never starts its blink timer.
    EXPECT_FALSE(second.LedBlink->isActive());
}

// A lock that cannot be made is not taken for a second module.
TEST_F(MainForm, LockThatCannotBeMadeSaysWhy) {
    TempDir tmp;
    // A plain file takes the name tarvo-runtime-<uid> inside the folder that becomes TMPDIR, so no
    // folder of that name can exist there.
    WriteFile(tmp.File("tarvo-runtime-" + std::to_string(::getuid())), "not a folder");
    // In the first case, a 250-character address yields a message calling it too long. In the
    // second, XDG_RUNTIME_DIR names home's "missing" entry while the file above sits under TMPDIR,
    // and the message says there is no runtime folder.
    const struct {
        QStringList args;
        std::string runtime, tmpdir;
        QString says;
    } cases[] = {
        {{"/I" + QString(250, 'a'), "/Rrdcomm"}, home.Dir().File("run"), tmp.Path(), "is too long"},
        {{"/I127.0.0.1", "/Rrdcomm"}, home.Dir().File("missing"), tmp.Path(), "no runtime folder"},
    };
    for (const auto& c : cases) {
        // Both variables are set before each form is built, since the lock location is decided
        // during construction.
        qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(c.runtime));
        qputenv("TMPDIR", QByteArray::fromStdString(c.tmpdir));
        TMainForm f(c.args);
        EXPECT_FALSE(f.Started());
        EXPECT_EQ(dialogs.Boxes().size(), 1);
        EXPECT_EQ(dialogs.Boxes().value(0).caption, "Error");
        EXPECT_TRUE(dialogs.Boxes().value(0).text.contains(c.says)) << dialogs.Texts().join('|').toStdString();
        // A form that could not take its lock leaves Current() empty.
        EXPECT_EQ(TMainForm::Current(), nullptr);
        dialogs.Clear();
    }
    // TMPDIR is removed again once both cases have run.
    qunsetenv("TMPDIR");
}

TEST_F(MainForm, RefusesToStartWithoutArgumentsOrWithABadSwitch) {
    // No switches at all.
    TMainForm none{QStringList{}};
    EXPECT_FALSE(none.Started());
    // "three" is not a number.
    TMainForm bad{QStringList{"/I127.0.0.1", "/vthree"}};
    EXPECT_FALSE(bad.Started());
    // An address with a parent step.
    TMainForm path{QStringList{"/I../127.0.0.1", "/Rrdcomm"}};
    EXPECT_FALSE(path.Started());
    // One message per refused form, in construction order.
    EXPECT_EQ(dialogs.Texts(), (QStringList{"This module is only used in the Pellis or HP-Openview.",
                                            "The launch switch \"/v\" needs 0 (SNMPv1), 1 (SNMPv2c) or 3 (SNMPv3).",
                                            "The launch switch \"/I\" needs an IP address or host name; "
                                            "\"/\", \"\\\" and \"..\" are not allowed in it."}));
    EXPECT_EQ(TMainForm::Current(), nullptr);
}

TEST_F(MainForm, MenuEnablesOnlyItemsWithAPage) {
    // Registered before Start, so the menu the form builds sees a page for Information1Click.
    TMainForm::RegisterPage("Information1Click", [](QWidget* p) { return new TFM_Information(p); });
    TMainForm& f = Start();
    // The other three are enabled without any registration in this test.
    for (const char* enabled : {"Information1Click", "tSystem1Click", "SaveandActivate1Click", "About1Click"})
        EXPECT_TRUE(f.MenuAction(enabled)->isEnabled()) << enabled;
    // No page is registered for this handler, so it stays disabled.
    EXPECT_FALSE(f.MenuAction("hWirelessBand1Click")->isEnabled());
    // The caption as shown, its access key aside.
    EXPECT_EQ(f.MenuAction("LogSettings1Click")->iconText(), "Log Settings");
}

TEST_F(MainForm, SystemSettingsWriteOnlyTheirOwnVariable) {
    TMainForm& f = Start();
    TFM_Sytem page(&f);
    ASSERT_EQ(sim.Control("setlog clear"), "ok");

    // Cancel is queued for the next question, so the reboot is declined.
    dialogs.QueueAnswer(HvDialogs::AnswerCancel);
    page.Button1Click();
    EXPECT_EQ(dialogs.Boxes().back().text, "Device will reboot, continue?");
    // Declining sends nothing and leaves the page's restart choice on "reboot".
    EXPECT_EQ(Lines(sim.SetLog()), std::vector<std::string>{});
    EXPECT_EQ(page.findChild<QComboBox*>("CB_Restart")->currentText(), "reboot");

    // No answer is queued for this question. The box is recorded, and a single variable is set to
    // 1.
    page.Bt_LanguageClearClick();
    EXPECT_EQ(dialogs.Boxes().back().text, "Clear the language pack ?");
    EXPECT_EQ(Lines(sim.SetLog()), (std::vector<std::string>{"pdu 1", kPrivate + "4.2.5.0|2|1"}));

    ASSERT_EQ(sim.Control("setlog clear"), "ok");
    // Reset, so the value left by the accepted reboot can be checked.
    SslKeyRebootState = 0;
    page.Button1Click();
    EXPECT_EQ(Lines(sim.SetLog()), (std::vector<std::string>{"pdu 1", kPrivate + "4.2.1.0|2|1"}));
    // An accepted reboot sets it to 2.
    EXPECT_EQ(SslKeyRebootState, 2);

    // The reboot makes the peer go quiet, so the next command waits until it answers again.
    ASSERT_TRUE(WaitUntil([&] { return sim.Control("quiet") == "ok 0"; }, 10s));
    ASSERT_EQ(sim.Control("setlog clear"), "ok");
    SslKeyRebootState = 0;
    page.Button2Click();
    EXPECT_EQ(dialogs.Boxes().back().text, "Restore to Factory Default Settings?");
    // Factory defaults write only their own variable and leave SslKeyRebootState at 0.
    EXPECT_EQ(Lines(sim.SetLog()), (std::vector<std::string>{"pdu 1", kPrivate + "4.2.2.0|2|1"}));
    EXPECT_EQ(SslKeyRebootState, 0);
}

TEST_F(MainForm, WindowAndPagesRender) {
    TMainForm& f = Start();
    f.show();
    // Rendered only after a good poll, so the pages have data to show.
    ASSERT_TRUE(WaitUntil([&] { return PollAnswered(); }, 10s));
    TFM_Information info(&f);
    TFM_DevInfo dev(&f);
    info.show();
    dev.show();
    // Waits until a serial number and a firmware version have arrived in the two pages.
    ASSERT_TRUE(WaitUntil(
        [&] {
            return !info.findChild<QLineEdit*>("Ed_SN")->text().isEmpty() &&
                   !dev.findChild<QLineEdit*>("Ed_Firmware")->text().isEmpty();
        },
        10s));
    // When TARVO_SCREENSHOT_DIR is set, each image is also saved there as <name>.png.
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
        // Samples every third pixel in both directions and stops at the first one that differs
        // from the top-left pixel.
        for (int y = 0; y < image.height() && !varied; y += 3)
            for (int x = 0; x < image.width() && !varied; x += 3)
                varied = image.pixel(x, y) != first;
        EXPECT_TRUE(varied) << name;
        if (!dir.isEmpty()) image.save(dir + u'/' + QString::fromLatin1(name) + ".png");
    }
}

// The station's switches never reach the module's own command line: the launcher the station
// starts clears them at once and hands them on, and the module runs with them (its start-up
// log names the agent and the port they and the ".cfg" chose).
TEST(ModuleProcess, ArgumentsNeverReachTheModulesCommandLine) {
    SimPeer sim;
    ASSERT_TRUE(sim.Up());
    ModuleHome home(sim.Port());
    // Set before the child starts, so it inherits them: no display is needed, and debug logging is
    // on for the start-up line.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_LOGGING_RULES", "tarvo.shell.debug=true");
    tarvo::test::ChildProcess module(
        {tarvo::test::BinDir() + "/tarvo-module", "/I127.0.0.1", "/Rrdcomm", "/Wsecret-write-community", "/v1"});
    // Removed again at once, so later tests in this runner log as before; the child already holds
    // its copy.
    qunsetenv("QT_LOGGING_RULES");
    const std::string proc = "/proc/" + std::to_string(module.Pid());
    // The real binary behind the launcher. Its canonical path is what /proc/<pid>/exe must point
    // to.
    const std::filesystem::path real =
        std::filesystem::canonical(tarvo::test::BinDir() + "/../libexec/tarvo/tarvo-module-bin");
    // The start-up log line that shows the module took the switches, with version 1 and the peer's
    // port.
    const std::string started = "agent 127.0.0.1 port " + std::to_string(sim.Port()) + ", version 1";
    int reads = 0;
    bool leaked = false;
    // A check counts only while the tracked pid runs the real binary, and then searches its
    // command line for the write community. The wait ends on the log line or when the process
    // stops.
    ASSERT_TRUE(WaitUntil(
        [&] {
            std::error_code error;
            if (std::filesystem::read_symlink(proc + "/exe", error) == real && !error) {
                ++reads;
                leaked |= tarvo::test::ReadFile(proc + "/cmdline").find("secret-write-community") != std::string::npos;
            }
            return module.Output().find(started) != std::string::npos || !module.Running();
        },
        20s))
        << module.Output();
    EXPECT_TRUE(module.Running()) << module.Output();
    // At least one command line was read from the real binary, so leaked being false actually
    // shows something.
    EXPECT_GT(reads, 0);
    EXPECT_FALSE(leaked);
}
}  // namespace

// Every empty or missing key of a complete SNMPv3 ".cfg", and the empty user from either place:
// each start-up ends in a message naming what is wrong, or in a window whose poll comes back
// (answered, or failed with a reason). An empty user used to reach the engine and crash the
// module right after the engine-ID discovery.
TEST(ModuleStartUp, EmptyOrMissingSettingsEndInAMessageOrAWorkingWindow) {
    // The peer knows one SNMPv3 user with SHA and AES keys, matching the complete file below.
    SimPeer sim({"--user", "admin:SHA:adminauth1:AES:adminpriv1"});
    ASSERT_TRUE(sim.Up());
    ModuleHome home(sim.Port());
    HvScriptedDialogs dialogs;
    // Set directly because there is no fixture here; it is put back to 3000 at the end.
    TMainForm::PollTimeout = 50;
    // A std::map iterates in key order, so the written file lists its keys alphabetically.
    const std::map<std::string, std::string> complete = {
        {"AgentPort", std::to_string(sim.Port())},
        {"Version", "3"},
        {"ContextName", ""},
        {"ContextEngineID", ""},
        {"SecurityModel", "3"},
        {"SecurityLevel", "2"},
        {"SecurityName", "admin"},
        {"AuthProtocol", "2"},
        {"PrivProtocol", "3"},
        {"AuthPassword", "adminauth1"},
        {"PrivPassword", "adminpriv1"},
    };
    struct Case {
        const char* what;
        QStringList args;
        std::map<std::string, std::optional<std::string>> keys;  // nullopt: the key is left out
        const char* says;                                        // in the message box; nullptr: the window works
        bool answered;                                           // the device answers the poll
    };
    // Only the address and /Rrdcomm. Because /Rrdcomm follows the address, the file is read and
    // supplies everything else.
    const QStringList plain = {"/I127.0.0.1", "/Rrdcomm"};
    // Empty or missing AgentPort, Version, SecurityModel, SecurityLevel, AuthProtocol,
    // PrivProtocol or SecurityName stops start-up with a message naming it. Missing context keys
    // still start and answer, and so does a missing user when /n comes last. Empty passwords or
    // zero protocols start, but the poll fails.
    const Case cases[] = {
        {"complete file", plain, {}, nullptr, true},
        {"switch /n empty", {"/I127.0.0.1", "/Rrdcomm", "/n"}, {}, "\"/n\"", false},
        {"SecurityName empty", plain, {{"SecurityName", ""}}, "\"SecurityName\"", false},
        {"SecurityName empty, /n given before",
         {"/I127.0.0.1", "/nadmin", "/l2"},
         {{"SecurityName", ""}},
         "\"SecurityName\"",
         false},
        {"SecurityName missing", plain, {{"SecurityName", std::nullopt}}, "\"SecurityName\"", false},
        {"SecurityName missing, /n last", {"/I127.0.0.1", "/nadmin"}, {{"SecurityName", std::nullopt}}, nullptr, true},
        {"AgentPort empty", plain, {{"AgentPort", ""}}, "\"AgentPort\"", false},
        {"AgentPort missing", plain, {{"AgentPort", std::nullopt}}, "\"AgentPort\"", false},
        {"Version empty", plain, {{"Version", ""}}, "\"Version\"", false},
        {"Version missing", plain, {{"Version", std::nullopt}}, "\"Version\"", false},
        {"SecurityModel empty", plain, {{"SecurityModel", ""}}, "\"SecurityModel\"", false},
        {"SecurityLevel empty", plain, {{"SecurityLevel", ""}}, "\"SecurityLevel\"", false},
        {"SecurityLevel missing", plain, {{"SecurityLevel", std::nullopt}}, "\"SecurityLevel\"", false},
        {"AuthProtocol empty", plain, {{"AuthProtocol", ""}}, "\"AuthProtocol\"", false},
        {"PrivProtocol missing", plain, {{"PrivProtocol", std::nullopt}}, "\"PrivProtocol\"", false},
        {"ContextName and ContextEngineID missing",
         plain,
         {{"ContextName", std::nullopt}, {"ContextEngineID", std::nullopt}},
         nullptr,
         true},
        {"AuthPassword empty", plain, {{"AuthPassword", ""}}, nullptr, false},
        {"PrivPassword missing", plain, {{"PrivPassword", std::nullopt}}, nullptr, false},
        {"level without protocols", plain, {{"AuthProtocol", "0"}, {"PrivProtocol", "0"}}, nullptr, false},
        {"SecurityLevel 0 and no user",
         plain,
         {{"SecurityLevel", "0"}, {"SecurityName", ""}},
         "\"SecurityName\"",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string cfg = "[Program Information]\n";
        // Keys the case does not mention are written from complete. A value in the case replaces
        // the complete one, and nullopt leaves the line out entirely.
        for (const auto& [key, value] : complete) {
            const auto changed = c.keys.find(key);
            if (changed == c.keys.end())
                cfg += key + "=" + value + "\n";
            else if (changed->second)
                cfg += key + "=" + *changed->second + "\n";
        }
        WriteFile(home.Dir().File("127.0.0.1.cfg"), cfg);
        dialogs.Clear();
        {
            // Built inside a block, so each form is gone before the next case writes the file;
            // continue also leaves the block and destroys it.
            TMainForm f(c.args);
            // A message case: no start, exactly one box containing the name, and no current form.
            if (c.says) {
                EXPECT_FALSE(f.Started());
                EXPECT_EQ(dialogs.Boxes().size(), 1);
                EXPECT_TRUE(dialogs.Texts().join('|').contains(c.says)) << dialogs.Texts().join('|').toStdString();
                EXPECT_EQ(TMainForm::Current(), nullptr);
                continue;
            }
            ASSERT_TRUE(f.Started()) << dialogs.Texts().join('|').toStdString();
            // A started window must show some status text within 20 s. When no answer is expected,
            // that text must be an SNMP failure.
            ASSERT_TRUE(WaitUntil([&] { return !f.MainStatusBar->SimpleText().isEmpty(); }, 20s));
            if (c.answered)
                EXPECT_TRUE(WaitUntil([&] { return f.DeviceAlive; }, 20s))
                    << f.MainStatusBar->SimpleText().toStdString();
            else
                EXPECT_TRUE(f.MainStatusBar->SimpleText().startsWith("(SNMP"))
                    << f.MainStatusBar->SimpleText().toStdString();
        }
    }
    TMainForm::PollTimeout = 3000;
}
