// SPDX-License-Identifier: GPL-3.0-or-later
#include <QGridLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "HvRadioGroup.h"
#include "HvScriptedDialogs.h"
#include "HvStatusBar.h"

namespace {

// Items run down each column; set before or after the items, the columns come out the same.
TEST(RadioGroup, ItemsFillColumnsTopToBottom) {
    // One group gets its column count before SetItems and the other after; both must end with the
    // same grid.
    HvRadioGroup before, after;
    // Each button is found below by the group's name, an underscore and its index, as A_3.
    before.setObjectName("A");
    after.setObjectName("B");
    before.SetColumns(2);
    for (HvRadioGroup* g : {&before, &after})
        g->SetItems({"a", "b", "c", "d", "e"});
    after.SetColumns(2);
    for (HvRadioGroup* g : {&before, &after}) {
        auto* grid = qobject_cast<QGridLayout*>(g->layout());
        ASSERT_NE(grid, nullptr);
        // With two columns the first takes three rows, so item 3 starts column 1 at row 0.
        const std::pair<int, int> cells[] = {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}};
        for (int i = 0; i < 5; ++i) {
            auto* button = g->findChild<QRadioButton*>(g->objectName() + "_" + QString::number(i));
            int row = -1, column = -1, rows = 0, columns = 0;
            grid->getItemPosition(grid->indexOf(button), &row, &column, &rows, &columns);
            EXPECT_EQ(std::pair(row, column), cells[i]) << g->objectName().toStdString() << i;
        }
    }
}

TEST(RadioGroup, ProgramSelectsSilentlyUserClickReports) {
    HvRadioGroup group;
    group.setObjectName("RG_Mode");
    group.SetItems({"Off", "On", "Auto"});
    QSignalSpy clicked(&group, &HvRadioGroup::Clicked);
    EXPECT_EQ(group.ItemIndex(), -1);

    group.SetItemIndex(2);
    EXPECT_EQ(group.ItemIndex(), 2);
    EXPECT_EQ(group.SelectedText(), "Auto");
    // Passing -1 clears the selection, and SelectedText is then empty.
    group.SetItemIndex(-1);
    EXPECT_EQ(group.ItemIndex(), -1);
    EXPECT_EQ(group.SelectedText(), "");
    // An index of 7, past the three items, selects nothing.
    group.SetItemIndex(7);
    EXPECT_EQ(group.ItemIndex(), -1);
    EXPECT_EQ(clicked.count(), 0);

    group.show();
    auto* on = group.findChild<QRadioButton*>("RG_Mode_1");
    ASSERT_NE(on, nullptr);
    // Clicking RG_Mode_1 selects item 1 and emits Clicked once, with that index as its first
    // argument.
    QTest::mouseClick(on, Qt::LeftButton);
    EXPECT_EQ(group.ItemIndex(), 1);
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked[0][0].toInt(), 1);

    // clear empties the items and addItem appends one; no selection remains, so ItemIndex is -1.
    group.clear();
    group.addItem("Only");
    EXPECT_EQ(group.Items(), QStringList{"Only"});
    EXPECT_EQ(group.ItemIndex(), -1);
}

TEST(StatusBar, SimpleTextOrPanels) {
    HvStatusBar bar;
    bar.SetSimpleText("Get OK!");
    EXPECT_EQ(bar.SimpleText(), "Get OK!");
    QLabel* first = bar.AddPanel(120);
    QLabel* rest = bar.AddPanel(0);
    EXPECT_EQ(bar.PanelCount(), 2);
    // Panels are numbered from 0, so Panel(1) is the second one added and Panel(2) is past the
    // end.
    EXPECT_EQ(bar.Panel(1), rest);
    EXPECT_EQ(bar.Panel(2), nullptr);
    EXPECT_TRUE(bar.IsPanel(first));
    EXPECT_FALSE(bar.IsPanel(&bar));
    bar.show();
    // After show the bar is not in simple mode: the first panel is visible at its width of 120.
    EXPECT_FALSE(bar.SimplePanel());
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->width(), 120);
    // Simple mode hides the panels and shows the text kept by SetSimpleText in the child named
    // SimpleText.
    bar.SetSimplePanel(true);
    EXPECT_FALSE(first->isVisible());
    EXPECT_EQ(bar.findChild<HvStatusText*>("SimpleText")->text(), "Get OK!");
}

// A long line (a device's error text) is cut at the edge with the whole text as tool tip;
// it never widens the window it sits in.
TEST(StatusBar, ALongTextDoesNotWidenTheWindow) {
    QMainWindow window;
    auto* bar = new HvStatusBar;
    window.setStatusBar(bar);
    window.resize(300, 100);
    window.show();
    // The window's minimum width is taken before the 400-character text is set, to compare after.
    const int minimum = window.minimumSizeHint().width();
    const QString text = QString(400, u'x');
    bar->SetSimpleText(text);
    QCoreApplication::processEvents();
    EXPECT_EQ(window.minimumSizeHint().width(), minimum);
    EXPECT_EQ(window.width(), 300);
    auto* line = bar->findChild<HvStatusText*>("SimpleText");
    EXPECT_EQ(line->text(), text);
    EXPECT_EQ(line->toolTip(), text);
}

// Within one round the exchanges after a failure do not hide it; a key or a click in the
// window, the page itself, or a text of the page's own starts a new round.
TEST(StatusBar, ExchangesDoNotHideAFailureOfTheSameRound) {
    using O = HvStatusBar::Outcome;
    // Sharing a parent makes keys and clicks in the edit count as input in the bar's window.
    QWidget window;
    auto* bar = new HvStatusBar(&window);
    auto* edit = new QLineEdit(&window);
    bar->ShowOutcome("Set: Ok! a", O::Written);
    bar->ShowOutcome("Get: Ok! b", O::Read);
    EXPECT_EQ(bar->SimpleText(), "Get: Ok! b");
    // After failure c, the successes d and e leave c on show; the later failure f replaces it.
    bar->ShowOutcome("Get: General Error! c", O::Failed);
    bar->ShowOutcome("Get: Ok! d", O::Read);
    bar->ShowOutcome("Set: Ok! e", O::Written);
    EXPECT_EQ(bar->SimpleText(), "Get: General Error! c");
    bar->ShowOutcome("Get: Timed out! f", O::Failed);
    EXPECT_EQ(bar->SimpleText(), "Get: Timed out! f");

    // A key in the edit starts a new round, so success g replaces failure f.
    QTest::keyClick(edit, Qt::Key_A);
    bar->ShowOutcome("Get: Ok! g", O::Read);
    EXPECT_EQ(bar->SimpleText(), "Get: Ok! g");
    bar->ShowOutcome("Get: General Error! h", O::Failed);
    // A click does the same for failure h; below, NewRound ends j's round and SetSimpleText ends
    // l's.
    QTest::mouseClick(edit, Qt::LeftButton);
    bar->ShowOutcome("Get: Ok! i", O::Read);
    EXPECT_EQ(bar->SimpleText(), "Get: Ok! i");
    bar->ShowOutcome("Get: General Error! j", O::Failed);
    bar->NewRound();
    bar->ShowOutcome("Get: Ok! k", O::Read);
    EXPECT_EQ(bar->SimpleText(), "Get: Ok! k");
    bar->ShowOutcome("Get: General Error! l", O::Failed);
    bar->SetSimpleText("Refresh...");
    bar->ShowOutcome("Get: Ok! m", O::Read);
    EXPECT_EQ(bar->SimpleText(), "Get: Ok! m");
}

// While alive, the scripted object is HvDialogs::Current, so the static calls use its answers and
// record what they show.
TEST(Dialogs, ScriptedAnswersAreUsedAndRecorded) {
    QWidget parent;
    {
        HvScriptedDialogs dialogs;
        // Answers are used in order: Cancel makes the first Confirm false; with none left, the
        // second gets OK and returns true.
        dialogs.QueueAnswer(HvDialogs::AnswerCancel);
        // The queued name answers the open dialog; the save dialog finds none and returns an empty
        // string.
        dialogs.QueueFileName("/tmp/fw.bin");
        EXPECT_FALSE(HvDialogs::Confirm(&parent, "Warning", "Upgrade now?"));
        EXPECT_TRUE(HvDialogs::Confirm(&parent, "Warning", "Again?"));  // nothing queued: OK
        HvDialogs::FrameworkMessage(&parent, "(HvCommon) Ok!");
        EXPECT_EQ(HvDialogs::Current().OpenFileName(&parent, "Open", "", "*.bin"), "/tmp/fw.bin");
        EXPECT_EQ(HvDialogs::Current().SaveFileName(&parent, "Save", "", "*.dcf"), "");
        HvDialogs::InputBeep();

        // Records follow call order: two confirms, the message, the open and save dialogs.
        ASSERT_EQ(dialogs.Boxes().size(), 5);
        EXPECT_EQ(dialogs.Boxes()[0].caption, "Warning");
        EXPECT_EQ(dialogs.Boxes()[0].buttons, HvDialogs::OkCancel);
        // A framework message has the program file name as caption and only an OK button.
        EXPECT_EQ(dialogs.Boxes()[2].caption, HvDialogs::ProgramFileName());
        EXPECT_EQ(dialogs.Boxes()[2].buttons, HvDialogs::Ok);
        EXPECT_EQ(dialogs.Boxes()[3].kind, HvScriptedDialogs::Shown::OpenFile);
        EXPECT_EQ(dialogs.Texts(), (QStringList{"Upgrade now?", "Again?", "(HvCommon) Ok!"}));
        ASSERT_EQ(dialogs.Beeps().size(), 1);
        EXPECT_EQ(dialogs.Beeps()[0].frequencyHz, 1000);
        EXPECT_EQ(&HvDialogs::Current(), &dialogs);
    }
    EXPECT_EQ(HvDialogs::ProgramFileName(), "common_widget_tests");
}

}  // namespace
