// SPDX-License-Identifier: GPL-3.0-or-later
#include "HvLamp.h"
#include "TFM_Waiting.h"

#include <QDialog>
#include <QLabel>
#include <QTimer>
#include <gtest/gtest.h>

namespace {
// Looks up a label among the dialog's descendants by its object name.
QLabel* Label(const QWidget& dialog, const char* name) { return dialog.findChild<QLabel*>(name); }

// The lamp starts black, and the dialog's own timer is stopped. Each Timer1Timer call is therefore
// exactly one tick, under the test's control.
struct Waiting {
    HvLamp lamp{"2.4 GHz wireless"};
    TFM_Waiting dialog;
    Waiting(int count) {
        lamp.SetColor(HvLamp::Black);
        dialog.DeviceLamp = &lamp;
        dialog.OwnReboot = false;
        dialog.CountDown = count;
        dialog.Timer1->stop();  // ticks are driven by hand
        dialog.show();
    }
    // Ticks at most limit times and turns the lamp lime on tick limeFromTick; -1 never does. It
    // returns the 1-based tick on which the dialog became hidden, or -1. Tick numbers restart at 1
    // on every call.
    int TicksUntilClosed(int limit, int limeFromTick = -1) {
        for (int tick = 1; tick <= limit; ++tick) {
            if (tick == limeFromTick) lamp.SetColor(HvLamp::Lime);
            dialog.Timer1Timer();
            if (!dialog.isVisible()) return tick;
        }
        return -1;
    }
};

TEST(Waiting, CountsDownToOneThenWaitsForTheLamp) {
    Waiting w(20);
    EXPECT_EQ(Label(w.dialog, "La_Time")->text(), "20");
    // Nineteen ticks take the count from 20 to 1. With the lamp still dark it stays at 1 and the
    // dialog stays open.
    EXPECT_EQ(w.TicksUntilClosed(19), -1);
    EXPECT_EQ(w.dialog.CountDown, 1);
    EXPECT_EQ(Label(w.dialog, "La_Time")->text(), "1");
    // The lamp comes back two ticks later: the next tick ends the dialog.
    EXPECT_EQ(w.TicksUntilClosed(10, 3), 3);
    EXPECT_EQ(w.dialog.CountDown, 0);
}

TEST(Waiting, EndsOnTheSixthTickAtOneWhenTheDeviceNeverAnswers) {
    Waiting w(20);
    // 19 ticks reach 1, then six more ticks at 1 (HoldCount 6) close the dialog: 19 + 6 = 25.
    EXPECT_EQ(w.TicksUntilClosed(40), 25);
    EXPECT_EQ(w.dialog.HoldCount, 6);
    EXPECT_EQ(Label(w.dialog, "La_Time")->text(), "1");
}

TEST(Waiting, WithoutALampItAlsoEndsAfterWaiting) {
    Waiting w(2);
    w.dialog.DeviceLamp = nullptr;
    // One tick takes 2 to 1, then six holding ticks follow, 7 in all. This is the same count as
    // with a lamp that never lights.
    EXPECT_EQ(w.TicksUntilClosed(40), 7);
}

TEST(Waiting, ALitLampDoesNotShortenTheCount) {
    Waiting w(5);
    w.lamp.SetColor(HvLamp::Lime);
    // Four ticks take 5 to 1. The fifth tick, at 1 with the lamp lit, closes the dialog, so the
    // lit lamp saves nothing before 1.
    EXPECT_EQ(w.TicksUntilClosed(40), 5);
}

TEST(Waiting, UserCannotCloseWhileCountingButCanAfterThreeTicksAtOne) {
    Waiting w(3);
    EXPECT_FALSE(w.dialog.close());
    w.dialog.reject();  // Escape
    EXPECT_TRUE(w.dialog.isVisible());
    // Count 3 reaches 1 after two ticks, then holds for two more. Closing is still refused at
    // HoldCount 2 and accepted after one further tick.
    w.TicksUntilClosed(2 + 2);  // reach 1, then wait two ticks
    EXPECT_EQ(w.dialog.HoldCount, 2);
    EXPECT_FALSE(w.dialog.close());
    w.TicksUntilClosed(1);
    EXPECT_TRUE(w.dialog.close());
    EXPECT_FALSE(w.dialog.isVisible());
}

TEST(Waiting, ModalRunEndsByItselfWithAFasterTimer) {
    HvLamp lamp("2.4 GHz wireless");
    lamp.SetColor(HvLamp::Lime);
    TFM_Waiting dialog;
    dialog.DeviceLamp = &lamp;
    dialog.OwnReboot = false;
    dialog.CountDown = 20;
    dialog.Timer1->setInterval(1);
    // exec returns without outside help. The lamp is lime and the 1 ms interval runs the count
    // down to 0, and the timer is stopped by the time it returns.
    dialog.exec();
    EXPECT_EQ(dialog.CountDown, 0);
    EXPECT_FALSE(dialog.Timer1->isActive());
}

TEST(Waiting, IsCentredOnTheMainWindowAlsoFromAPage) {
    QWidget mainWindow;
    mainWindow.setGeometry(100, 100, 800, 600);
    mainWindow.show();
    QDialog page(&mainWindow);
    page.setGeometry(700, 600, 200, 100);
    page.show();
    TFM_Waiting dialog(&page);
    dialog.Timer1->stop();
    dialog.show();
    // The main window's centre is (500, 400) and the page's is (800, 650). The dialog must sit
    // within 4 pixels of the main window's centre even though its parent is the page.
    const QPoint offset = dialog.geometry().center() - mainWindow.geometry().center();
    EXPECT_LE(offset.manhattanLength(), 4) << offset.x() << "," << offset.y();
}

TEST(Waiting, DefaultsAndTexts) {
    TFM_Waiting dialog;
    EXPECT_EQ(dialog.windowTitle(), "Please wait");
    EXPECT_EQ(dialog.CountDown, 25);
    EXPECT_TRUE(dialog.OwnReboot);
    EXPECT_EQ(dialog.StartDelay, 2);
    EXPECT_EQ(dialog.Timer1->interval(), 1200);
    EXPECT_EQ(Label(dialog, "Label1")->text(), "Please wait for");
    EXPECT_EQ(Label(dialog, "seconds")->text(), "seconds.");
    EXPECT_EQ(Label(dialog, "Label2")->text(), "Settings saved.");
    EXPECT_EQ(Label(dialog, "Label3")->text(), "The device is restarting.");
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowMinimizeButtonHint);
}
}  // namespace

namespace {
// ShowProgress disables the page but leaves the note itself enabled and not modal. The countdown
// labels are hidden and the timer is idle. Destroying the note through reset enables the page
// again.
TEST(Waiting, ProgressNoteDisablesItsPageUntilItGoes) {
    QDialog page;
    page.show();
    auto note =
        TFM_Waiting::ShowProgress(&page, "Updating firmware file now...", "Please DO NOT POWER OFF the device !");
    EXPECT_FALSE(page.isEnabled());
    EXPECT_TRUE(note->isEnabled());
    EXPECT_TRUE(note->isVisible());
    EXPECT_FALSE(note->isModal());
    EXPECT_FALSE(note->Timer1->isActive());
    EXPECT_TRUE(Label(*note, "Label1")->isHidden());
    EXPECT_TRUE(Label(*note, "seconds")->isHidden());
    EXPECT_EQ(Label(*note, "Label2")->text(), "Updating firmware file now...");
    note.reset();
    EXPECT_TRUE(page.isEnabled());
}
}  // namespace
