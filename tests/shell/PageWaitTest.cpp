// SPDX-License-Identifier: GPL-3.0-or-later
// A page that waits for the device synchronously leaves the program running: the main
// window's poll goes on, input to the waiting page is held back, a note offers Cancel, and a
// page closed meanwhile hears nothing more. Labelled unit so that it also runs under ASan.
#include "HvMessages.h"
#include "HvPageWait.h"
#include "HvSNMPRequest2Controls.h"
#include "HvSnmpEngine.h"
#include "HvStatusBar.h"
#include "PageFixture.h"
#include "TLogSetForm.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>

using namespace std::chrono_literals;
using namespace tarvo::test;

namespace {

class PageWaitTest : public PageTest {
protected:
    void SetUp() override {
        PageTest::SetUp();
        HvPageWait::NoteDelayMs = 20;
    }
    void TearDown() override {
        HvPageWait::NoteDelayMs = HvPageWait::NoteAfterMs;
        PageTest::TearDown();
    }

    TLogSetForm* OpenShown() {
        Main();
        auto* page = Open<TLogSetForm>();
        page->show();
        save = Find<QPushButton>(page, "Bt_Apply");
        return page;
    }
    // Runs step every 10 ms while Save's click is in progress.
    void SaveWhile(const std::function<void()>& step) {
        QTimer probe;
        probe.setInterval(10);
        QObject::connect(&probe, &QTimer::timeout, step);
        probe.start();
        save->click();
    }
    int Pdus() {
        const std::vector<std::string> log = sim.SetLogLines();
        return int(std::count_if(log.begin(), log.end(), [](const std::string& l) { return l.starts_with("pdu "); }));
    }
    static bool Waiting() { return HvSNMPRequest2Controls::BusyCount() > 0; }

    QPushButton* save = nullptr;
};

TEST_F(PageWaitTest, ThePollGoesOnAndASecondSaveIsHeldBackWhileThePageWaits) {
    TLogSetForm* page = OpenShown();
    ASSERT_EQ(sim.Control("setlog clear"), "ok");
    save->click();
    const int onePdus = Pdus();
    ASSERT_GT(onePdus, 0);

    ASSERT_EQ(sim.Control("setlog clear"), "ok");
    ASSERT_EQ(sim.Control("delay 1500"), "ok");
    Main().MainStatusBar->SetSimpleText(QStringLiteral("before"));
    Main().LedStatusTimer();  // a poll out now ends while the page's first write still waits
    bool pollEnded = false, savedAgain = false;
    SaveWhile([&] {
        if (!Waiting()) return;
        if (Main().MainStatusBar->SimpleText() != u"before") pollEnded = true;
        if (!savedAgain) {
            savedAgain = true;
            QTest::mouseClick(save, Qt::LeftButton);
            QTest::keyClick(page, Qt::Key_Return);
        }
    });
    ASSERT_EQ(sim.Control("delay 0"), "ok");
    EXPECT_TRUE(savedAgain);
    EXPECT_TRUE(pollEnded);
    EXPECT_EQ(Pdus(), onePdus);
    EXPECT_EQ(page->StatusBar->SimpleText(), "Set Success!");
    EXPECT_TRUE(dialogs.Boxes().isEmpty()) << dialogs.Texts().join('|').toStdString();
}

TEST_F(PageWaitTest, TheNoteNamesTheDeviceAndCancelFailsAsATimeOut) {
    const FastTimeouts fast(0.1);  // without a note the writes would end by their own time-out
    TLogSetForm* page = OpenShown();
    ASSERT_EQ(sim.Control("delay 600000"), "ok");
    dialogs.Clear();
    std::vector<QString> notes;
    QPointer<QWidget> last;
    SaveWhile([&] {
        auto* note = page->findChild<QWidget*>(QStringLiteral("WaitNote"));
        if (!note || note == last || !note->isVisible()) return;
        last = note;
        EXPECT_TRUE(page->rect().contains(note->geometry()));
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::BusyCursor);
        notes.push_back(note->findChild<QWidget*>(QStringLiteral("WaitNoteText"))->property("text").toString());
        QTest::mouseClick(note->findChild<QPushButton*>(QStringLiteral("WaitNoteCancel")), Qt::LeftButton);
    });
    ASSERT_EQ(sim.Control("delay 0"), "ok");
    // Every write of the save waited and was cancelled in turn; each failed as a time-out does.
    ASSERT_FALSE(notes.empty());
    EXPECT_EQ(notes.front(), QStringLiteral("Waiting for 127.0.0.1:%1 \u2026 0 s").arg(sim.Port()));
    EXPECT_EQ(page->StatusBar->SimpleText(), "Set Error!");
    ASSERT_EQ(dialogs.Boxes().size(), qsizetype(notes.size()));
    std::string timeout;
    TranslateStatus(HvSnmpEngine::StatusTimeout, &timeout);
    for (const QString& text : dialogs.Texts())
        EXPECT_TRUE(text.contains(QString::fromStdString(timeout))) << text.toStdString();
    EXPECT_EQ(page->findChild<QWidget*>(QStringLiteral("WaitNote")), nullptr);
}

TEST_F(PageWaitTest, APageClosedWhileItWaitsHearsNothingMore) {
    TLogSetForm* page = OpenShown();
    ASSERT_EQ(sim.Control("setlog clear"), "ok");
    ASSERT_EQ(sim.Control("delay 3000"), "ok");
    dialogs.Clear();
    SaveWhile([&] {
        if (Waiting() && page->isVisible()) page->close();
    });
    EXPECT_FALSE(page->isVisible());
    // Destroyed while its first write's answer is still on the way.
    Close(page);
    ASSERT_EQ(sim.Control("delay 0"), "ok");
    EXPECT_TRUE(WaitUntil([] { return HvSnmpEngine::Instance().PendingExchanges() == 0; }, 30s));
    // The writes after the one in progress were never sent, and nothing was reported.
    EXPECT_LE(Pdus(), 1);
    EXPECT_TRUE(dialogs.Boxes().isEmpty()) << dialogs.Texts().join('|').toStdString();
}

// The page is not drawn while its opening reads wait: the note shows on the window it opens
// from, and cancelling each read lets the page open with what it could not read.
TEST_F(PageWaitTest, APageOpeningAgainstASilentDeviceShowsItsNoteOnTheMainWindow) {
    const FastTimeouts fast(0.1);  // without a note the reads end by their own time-out
    Main().show();
    ASSERT_EQ(sim.Control("drop 1"), "ok");
    int notes = 0, elsewhere = 0;
    bool shown = false;
    QPointer<QWidget> last;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        auto* waiter = dynamic_cast<HvPageWait*>(HvSnmpWaiter::Current());
        if (QWidget* note = waiter ? waiter->Note() : nullptr; note && note->isVisible() && note != last) {
            last = note;
            ++notes;
            if (note->window() != &Main()) ++elsewhere;
            note->findChild<QPushButton*>(QStringLiteral("WaitNoteCancel"))->click();
        } else if (auto* page = qobject_cast<QDialog*>(QApplication::activeModalWidget()); page && page->isVisible()) {
            shown = true;
            page->reject();
        }
    });
    probe.start(10);
    Main().MenuAction(QStringLiteral("VlanSetting1Click"))->trigger();  // returns once the page is closed
    probe.stop();
    ASSERT_EQ(sim.Control("drop 0"), "ok");
    EXPECT_GE(notes, 1);
    EXPECT_EQ(elsewhere, 0);
    EXPECT_TRUE(shown);
}

// A box that opens during a wait (a failure an answer reports) must take its click, or the
// wait under it could never end.
TEST_F(PageWaitTest, ABoxOpenedDuringTheWaitTakesInput) {
    OpenShown();
    ASSERT_EQ(sim.Control("delay 1000"), "ok");
    bool opened = false, answered = false;
    SaveWhile([&] {
        if (opened || !Waiting()) return;
        opened = true;
        QDialog box(&Main());
        auto* ok = new QPushButton(QStringLiteral("OK"), &box);
        QObject::connect(ok, &QPushButton::clicked, &box, &QDialog::accept);
        QTimer::singleShot(0, ok, [ok] { QTest::mouseClick(ok, Qt::LeftButton); });
        QTimer::singleShot(5000, &box, &QDialog::reject);  // the click was not taken
        answered = box.exec() == QDialog::Accepted;
    });
    ASSERT_EQ(sim.Control("delay 0"), "ok");
    EXPECT_TRUE(opened);
    EXPECT_TRUE(answered);
}

}  // namespace
